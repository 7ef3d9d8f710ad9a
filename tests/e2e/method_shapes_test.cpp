// method_shapes_test.cpp: the host's table of method argument shapes
// (sfxhost/abi.h), which the scenario reader and the fuzz target build their
// calls from, against the built module: every number in the table is a
// method that fetches exactly its shape, in order, and every number near the
// table that is missing from it is no method.
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using sfxhost::Arg;
using sfxhost::FindMethod;
using sfxhost::METHOD_SHAPES;
using sfxhost::MethodResult;
using sfxhost::MethodShape;
using sfxhost::ServiceCall;

class MethodShapes : public Scene {
protected:
    MethodResult Call(int32_t number, const std::vector<Arg>& args) {
        SetActiveWindow(host().FormWindow(form));
        host().ClearCalls();
        return host().CallMethod(picker, number, args);
    }

    // The arguments the module fetched in the last call, as a shape.
    std::string FetchedShape() {
        std::string shape;
        for (const ServiceCall& call : host().Calls()) {
            if (call.Slot == sfxhost::SLOT_NEXT_INT_ARG) shape += 'i';
            if (call.Slot == sfxhost::SLOT_NEXT_STRING_ARG) shape += 's';
        }
        return shape;
    }
};


// Arguments of the shape, and one integer more that no method may fetch.
std::vector<Arg> ArgsOf(const char* shape) {
    std::vector<Arg> args;
    for (const char* s = shape; *s; ++s) args.push_back(*s == 'i' ? Arg::Int(1) : Arg::Str("Title"));
    args.push_back(Arg::Int(7));
    return args;
}


TEST_F(MethodShapes, EveryMethodFetchesItsShapeInOrder) {
    ASSERT_NO_FATAL_FAILURE(Begin({}));
    for (const MethodShape& method : METHOD_SHAPES) {
        SCOPED_TRACE("method " + std::to_string(method.Number) + " (" + method.Names + ")");
        size_t errors = host().Errors().size();
        if (method.Number == 1 || method.Number == 2) WhenPickerOpens();  // cancelled
        MethodResult r = Call(method.Number, ArgsOf(method.Shape));
        EXPECT_EQ(FetchedShape(), method.Shape);
        EXPECT_EQ(r.Fetched, (int)std::string(method.Shape).size());
        EXPECT_EQ(host().Errors().size(), errors) << "the module took it for no method";
        EXPECT_TRUE(host().Violations().empty()) << host().Verdict();
    }
}


TEST_F(MethodShapes, NumbersMissingFromTheTableAreNoMethods) {
    ASSERT_NO_FATAL_FAILURE(Begin({}));
    const int32_t last = METHOD_SHAPES[sizeof METHOD_SHAPES / sizeof METHOD_SHAPES[0] - 1].Number;
    for (int32_t number = 0; number <= last + 5; ++number) {
        if (FindMethod(number)) continue;
        SCOPED_TRACE("method " + std::to_string(number));
        size_t errors = host().Errors().size();
        MethodResult r = Call(number, ArgsOf("iis"));
        EXPECT_EQ(r.Fetched, 0);
        ASSERT_EQ(host().Errors().size(), errors + 1) << "the module has a method the table lacks";
        EXPECT_EQ(host().Errors().back().Number, number);
    }
}

}  // namespace
}  // namespace e2e
