// bound_field_test.cpp: the bound-field cases shared with the Wine suite,
// played through the layer's input automation, with each way a tap reaches
// the queue: as a stylus delivers it (its button-up after the button-down
// was handled), with the stylus's moves, and at once.
#include "e2e_fixture.h"

namespace e2e {
namespace {

class BoundFieldCases : public Scene, public ::testing::WithParamInterface<AutoTapDelivery> {
protected:
    void SetUp() override { tapDelivery = GetParam(); }
};

TEST_P(BoundFieldCases, PathsThroughTheTrigger) { testscene::RunBoundFieldCases(*this, testscene::TriggerPaths()); }

TEST_P(BoundFieldCases, TimesAreWrittenInTheFormatOfTheControl) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenFormats());
}

TEST_P(BoundFieldCases, DurationsAreWrittenAsHoursAndMinutes) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenDurations());
}

INSTANTIATE_TEST_SUITE_P(Taps, BoundFieldCases,
                         ::testing::Values(AutoTapDelivery::STYLUS, AutoTapDelivery::STYLUS_MOVING,
                                           AutoTapDelivery::ATOMIC),
                         [](const ::testing::TestParamInfo<AutoTapDelivery>& info) {
                             return info.param == AutoTapDelivery::STYLUS          ? "Stylus"
                                    : info.param == AutoTapDelivery::STYLUS_MOVING ? "StylusMoving"
                                                                                   : "AtOnce";
                         });

}  // namespace
}  // namespace e2e
