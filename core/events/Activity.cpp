#include "core/events/Activity.h"

// The special members are defined here rather than inline: the record is copied
// in many places (session, lists, queued signals), and one out-of-line copy keeps
// those call sites small. Every member is copied, in declaration order.

ActivityUrlGroup::ActivityUrlGroup() = default;
ActivityUrlGroup::ActivityUrlGroup(const ActivityUrlGroup& other) = default;
ActivityUrlGroup& ActivityUrlGroup::operator=(const ActivityUrlGroup& other) = default;
ActivityUrlGroup::~ActivityUrlGroup() = default;

Activity::Activity() = default;
Activity::Activity(const Activity& other) = default;
Activity& Activity::operator=(const Activity& other) = default;
Activity::~Activity() = default;
