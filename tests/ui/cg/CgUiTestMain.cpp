// Every test of this program runs with its own program folder (see
// CgTestEnvironment).
#include "tests/support/CgTestEnvironment.h"

static ::testing::Environment* const g_cgEnvironment =
    ::testing::AddGlobalTestEnvironment(new zvtest::CgTestEnvironment);
