// The Windows backend's files and system: the saved-state file, the running copy of the
// program raised in place of a second one, and the system's version.

#include "platform/win32/win32_platform.h"

namespace qm {

// ---- Saved-state file and the running copy ------------------------------------------------

bool Win32Platform::stateFileExists(const char* name) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(name, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return true;
}

bool Win32Platform::openStateFile(const char* name, bool createNew) {
    stateFile_ =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                    createNew ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
    return stateFile_ != INVALID_HANDLE_VALUE;
}

int32_t Win32Platform::readStateFile(uint8_t* buffer, int32_t size) {
    DWORD count = 0;
    if (stateFile_ == INVALID_HANDLE_VALUE ||
        !ReadFile(stateFile_, buffer, static_cast<DWORD>(size), &count, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(count);
}

bool Win32Platform::writeStateFile(const uint8_t* data, int32_t size) {
    stateError_[0] = '\0';
    if (stateFile_ == INVALID_HANDLE_VALUE) {
        lstrcpynA(stateError_, "the file is not open", sizeof stateError_);
        return false;
    }
    SetFilePointer(stateFile_, 0, nullptr, FILE_BEGIN);
    DWORD count = 0;
    BOOL written = WriteFile(stateFile_, data, static_cast<DWORD>(size), &count, nullptr);
    if (written && count == static_cast<DWORD>(size)) {
        return true;
    }
    // A write that stopped short without an error found no room. The reason is the
    // system's own words, without the full stop and line break it ends them with.
    DWORD error = written ? static_cast<DWORD>(ERROR_DISK_FULL) : GetLastError();
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, stateError_, sizeof stateError_, nullptr);
    while (n > 0 && (stateError_[n - 1] == '\r' || stateError_[n - 1] == '\n' ||
                     stateError_[n - 1] == '.')) {
        stateError_[--n] = '\0';
    }
    return false;
}

void Win32Platform::closeStateFile() {
    if (stateFile_ != INVALID_HANDLE_VALUE) {
        CloseHandle(stateFile_);
        stateFile_ = INVALID_HANDLE_VALUE;
    }
}

bool Win32Platform::raiseRunningCopy(const char* className) {
    HWND running = FindWindowA(className, nullptr);
    if (running == nullptr) {
        return false;
    }
    // To the front with the focus, restored if it was minimised, and no more: a window
    // made topmost would stay above every other window for the rest of its life.
    if (IsIconic(running)) {
        ShowWindow(running, SW_RESTORE);
    }
    SetForegroundWindow(running);
    InvalidateRect(running, nullptr, TRUE);
    UpdateWindow(running);
    return true;
}

void Win32Platform::osVersion(int32_t* major, int32_t* minor) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = 148;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&version);
#pragma GCC diagnostic pop
    *major = static_cast<int32_t>(version.dwMajorVersion);
    *minor = static_cast<int32_t>(version.dwMinorVersion);
}

} // namespace qm
