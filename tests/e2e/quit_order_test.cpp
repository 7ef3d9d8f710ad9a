// quit_order_test.cpp: the user's taps and the application's quits queued
// together while a bound field's picker is up, under both readings of the
// device's PostQuitMessage, through the layer's input: one run of the picker
// writes at most one text and leaves only the application's own quits.
#include "e2e_fixture.h"
#include "quit_order_cases.h"

namespace e2e {
namespace {

class QuitOrders : public Scene, public ::testing::WithParamInterface<AutoQuitModel> {
protected:
    void BeginScene(const Properties& properties, const std::string& text) override {
        quitModel = GetParam();
        Scene::BeginScene(properties, text);
    }

    std::vector<int> QuitsLeft() {
        while (host().RunMessages() > 0) {
        }
        return host().Quits();
    }
};

TEST_P(QuitOrders, OneRunLeavesOnlyTheApplicationsQuits) {
    testscene::RunQuitOrders(
        *this, testscene::QuitOrders(), [this] { return QuitsLeft(); },
        [this] { return IsWindow(host().FormWindow(form)) != 0; },
        GetParam() == AutoQuitModel::QUEUED ? testscene::QuitReading::QUEUED : testscene::QuitReading::ONE_FLAG);
}

INSTANTIATE_TEST_SUITE_P(Models, QuitOrders,
                         ::testing::Values(AutoQuitModel::ONE_FLAG, AutoQuitModel::QUEUED),
                         [](const ::testing::TestParamInfo<AutoQuitModel>& info) {
                             return std::string(info.param == AutoQuitModel::QUEUED ? "QueuedQuits"
                                                                                     : "OneQuitFlag");
                         });

}  // namespace
}  // namespace e2e
