// The Win32 backend under Wine: what a second copy does to the running copy's window.

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace {

// A window made in the test's own process stands in for the running copy: it is minimised, and the
// platform, given only its class name, must bring it back.
const char kClass[] = "QuillmoorRaiseTest";

struct RunningCopy : ::testing::Test {
    HWND window = nullptr;
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        window = CreateWindowExA(0, kClass, "Running copy", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp fails, and then there is no window to
        // destroy.
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
};

TEST_F(RunningCopy, ASecondCopyBringsItBackWithoutLeavingItAboveTheOthers) {
    qm::Win32Platform platform(GetModuleHandleA(nullptr), SW_SHOW);
    ShowWindow(window, SW_MINIMIZE);
    // Without this, the check for a restored window could pass with nothing restored.
    ASSERT_TRUE(IsIconic(window));
    EXPECT_TRUE(platform.raiseRunningCopy(kClass));
    EXPECT_FALSE(IsIconic(window)) << "a minimised window is restored";
    EXPECT_TRUE(IsWindowVisible(window));
    // Other style bits are masked off: 0x108 leaves 8 and fails, 0x100 leaves 0 and passes.
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0)
        << "the window was left above every other window";
}

} // namespace
