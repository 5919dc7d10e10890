#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_interface.h"
#include "plugin/function_table.h"
#include "standin_host/standin_host.h"

namespace {

int module = 0; // stands for the module handle the loader passes

std::vector<uint32_t> crtInitCalls()
{
    std::array<uint32_t, 64> calls{};
    const int32_t count = standinCrtInitCalls(calls.data(), calls.size());
    return {calls.begin(), calls.begin() + count};
}

std::vector<std::string> registeredNames()
{
    std::vector<std::string> names;
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        names.push_back(standinFunctionAt(k)->name);
    return names;
}

std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const FunctionInfo& info : functionTable())
        names.push_back(info.name);
    return names;
}

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override { standinReset(); }
    void TearDown() override { standinReset(); }
};

} // namespace

TEST_F(EntryPoint, AttachRegistersTheErrorTableThenEveryFunctionInOrder)
{
    EXPECT_EQ(libraryEntryPoint(&module, ProcessAttach, nullptr), 1);
    EXPECT_EQ(crtInitCalls(), std::vector<uint32_t>{ProcessAttach});
    EXPECT_EQ(standinErrorMessageCount(), 14);
    EXPECT_EQ(registeredNames(), tableNames());
    // Addresses are compared, not contents, so functionTable() must give the same storage on each
    // call.
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        EXPECT_EQ(standinFunctionAt(k), &functionTable()[k]) << "the host keeps the table's own records";
}

TEST_F(EntryPoint, FailedRunTimeInitialisationFailsTheLoad)
{
    // Only the attach notification fails. That nothing is registered afterwards shows that the
    // initialisation comes first.
    standinFailCrtInit(1u << ProcessAttach);
    EXPECT_EQ(libraryEntryPoint(&module, ProcessAttach, nullptr), 0);
    EXPECT_EQ(standinErrorMessageCount(), 0);
    EXPECT_EQ(standinFunctionCount(), 0);
}

TEST_F(EntryPoint, RefusedErrorTableStopsRegistrationButLoads)
{
    // Bit 0 is the error table, which is registered before the functions.
    standinRefuseRegistrations(1u);
    EXPECT_EQ(libraryEntryPoint(&module, ProcessAttach, nullptr), 1);
    EXPECT_EQ(standinFunctionCount(), 0);
}

TEST_F(EntryPoint, RefusedFirstFunctionStopsRegistrationButLoads)
{
    // Bit 1 is the first function. Its refusal ends the registration, while the error table
    // already taken stays.
    standinRefuseRegistrations(1u << 1);
    EXPECT_EQ(libraryEntryPoint(&module, ProcessAttach, nullptr), 1);
    EXPECT_EQ(standinErrorMessageCount(), 14);
    EXPECT_EQ(standinFunctionCount(), 0);
}

TEST_F(EntryPoint, LaterRefusalLosesOnlyThatFunction)
{
    auto expected = tableNames();
    if (expected.size() < 3)
        GTEST_SKIP() << "needs three registered functions";
    // Bit 2 is the second function, index 1 in the table, hence the erase at begin() + 1. With
    // three functions at least one follows the refused one.
    standinRefuseRegistrations(1u << 2);
    EXPECT_EQ(libraryEntryPoint(&module, ProcessAttach, nullptr), 1);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(registeredNames(), expected);
}

TEST_F(EntryPoint, DetachAndThreadNotificationsOnlyPassThrough)
{
    for (uint32_t notification : {ProcessDetach, ThreadAttach, ThreadDetach}) {
        standinReset();
        int reserved = 0;
        EXPECT_EQ(libraryEntryPoint(&module, notification, &reserved), 1);
        EXPECT_EQ(crtInitCalls(), std::vector<uint32_t>{notification});
        EXPECT_EQ(standinFunctionCount(), 0);
        EXPECT_EQ(standinErrorMessageCount(), 0);

        standinReset();
        standinFailCrtInit(1u << notification);
        EXPECT_EQ(libraryEntryPoint(&module, notification, &reserved), 0);
    }
}

TEST_F(EntryPoint, NotificationsAboveThreeDoNothing)
{
    // With every bit set, a notification passed on by mistake can show as a failed load too.
    standinFailCrtInit(~0u);
    for (uint32_t notification : {4u, 5u, 1000u})
        EXPECT_EQ(libraryEntryPoint(&module, notification, nullptr), 1);
    EXPECT_TRUE(crtInitCalls().empty());
    EXPECT_EQ(standinFunctionCount(), 0);
}
