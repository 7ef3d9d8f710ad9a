// bound_field_test.cpp: the bound-field cases shared with the Wine suite,
// played through the layer's input automation.
#include "e2e_fixture.h"

namespace e2e {
namespace {

using BoundFieldCases = Scene;

TEST_F(BoundFieldCases, PathsThroughTheTrigger) { testscene::RunBoundFieldCases(*this, testscene::TriggerPaths()); }

TEST_F(BoundFieldCases, TimesAreWrittenInTheFormatOfTheControl) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenFormats());
}

TEST_F(BoundFieldCases, DurationsAreWrittenAsHoursAndMinutes) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenDurations());
}

}  // namespace
}  // namespace e2e
