/*
 * Compares a freshly built table of wanted player-to-mixer links with the links the filters hold,
 * then corrects the difference. Nothing is remembered between calls, so a repeated call is
 * harmless and a later one corrects an earlier one.
 */
#include "mixing/ZvBusLinks.h"

#include "config/ZvMainConfiguration.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

const QString kPlayer = QStringLiteral("player");

struct Feed {
    int player;
    ZvFilter* bus;
    bool wanted;
};

bool Linked(ZvFilter* player, ZvFilter* bus)
{
    // A null snapshot counts as not linked.
    const auto next = player->GetNextSnapshot();
    return next && std::find(next->begin(), next->end(), bus) != next->end();
}

} // namespace

void ZvBusLinks::Apply()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    const int programme = cfg->m_iPGMIndex.load();
    const int preview = cfg->m_iPVMIndex.load();
    const bool layout = cfg->m_pipOnProgramme.load();

    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ZvFilter* programmeMixer = registry->GetFilter(QStringLiteral("PGM"), 0);
    ZvFilter* previewMixer = registry->GetFilter(QStringLiteral("PVM"), 5);
    std::vector<Feed> feeds;
    for (int i = kFirstChannel; i <= kLastChannel; ++i) {
        // With programme 2 and preview 3, players 2 and 3 feed the programme mixer and only player
        // 3 feeds the preview mixer.
        feeds.push_back({i, programmeMixer, i == programme || i == preview});
        feeds.push_back({i, previewMixer, i == preview});
    }
    feeds.push_back({kLayoutPlayer, programmeMixer, layout});

    // Unlinks before links, as every switch made them: the bus a channel leaves gets none of its
    // pictures after the one that takes its place.
    std::vector<Feed> toLink;
    for (const Feed& feed : feeds) {
        ZvFilter* player = registry->GetFilter(kPlayer, feed.player);
        // An absent player or mixer skips only this feed; the others are still corrected.
        if (!player || !feed.bus)
            continue;
        const bool linked = Linked(player, feed.bus);
        if (linked && !feed.wanted)
            registry->RemoveFilterNext(ZvFilter::MakeName(kPlayer, feed.player), feed.bus);
        else if (!linked && feed.wanted)
            toLink.push_back(feed);
    }
    // Runs only after the whole table has been walked, so each unlink is already done.
    for (const Feed& feed : toLink)
        registry->AddFilterNext(ZvFilter::MakeName(kPlayer, feed.player), feed.bus);
}
