// A stand-in for the system's voice, for the Windows program's end-to-end test under Wine,
// whose own ISpVoice cannot speak: an in-process COM server registered in the test's Wine
// prefix under SAPI's voice class (CLSID_SpVoice). It says nothing; it writes each text it
// is given, and each purge, as a line to the file that QM_STANDIN_VOICE_LOG names, and it
// reports itself speaking for QM_STANDIN_VOICE_MS milliseconds an utterance (default 400),
// so that the program's sound is ducked as it would be for a real voice.

#include <windows.h>

#include <objbase.h>
#include <sapi.h>

namespace {

// Serves a silent voice object through COM and keeps time as if it were speaking.
// DllGetClassObject hands out the one static factory, whose CreateInstance makes a voice. Speak
// logs the text and moves the time at which speech ends, and WaitUntilDone compares that time with
// the clock; no thread or sound is involved. This counter holds the living voices plus the server
// locks, and DllCanUnloadNow lets the DLL go only when it is 0.
LONG g_objects = 0;

// Reads leading digits only: "250ms" gives 250, and a text without a leading digit gives 0, not
// the fallback. The fallback is for a variable that is unset, empty or too long, since the call
// returns 0 in the first two cases and the size it needs, at least 32, in the last.
DWORD settingNumber(const wchar_t* name, DWORD fallback) {
    wchar_t text[32] = {};
    DWORD n = GetEnvironmentVariableW(name, text, 32);
    if (n == 0 || n >= 32) {
        return fallback;
    }
    DWORD value = 0;
    for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + static_cast<DWORD>(*p - L'0');
    }
    return value;
}

// One line, UTF-8, appended to the log.
void logLine(const wchar_t* text) {
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"QM_STANDIN_VOICE_LOG", path, MAX_PATH);
    // Without a usable path the voice still works, it just logs nothing.
    if (n == 0 || n >= MAX_PATH) {
        return;
    }
    // Append access puts each write at the end of the file, and OPEN_ALWAYS creates it on first
    // use. Sharing lets another process read the log while it is being written.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    char bytes[4096] = {};
    // The -1 converts the terminating zero too, and the returned length counts it, so it is taken
    // off again: "Hi" returns 3, becomes 2, and the newline goes in at index 2. The two bytes held
    // back leave room for that newline. A failed conversion returns 0 and writes an empty line.
    int length =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes - 2, nullptr, nullptr);
    length = length > 0 ? length - 1 : 0;
    bytes[length++] = '\n';
    DWORD written = 0;
    WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

// Counts itself in g_objects for as long as it lives and deletes itself when its last reference is
// released.
class StandInVoice final : public ISpVoice {
  public:
    StandInVoice() { InterlockedIncrement(&g_objects); }
    ~StandInVoice() { InterlockedDecrement(&g_objects); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // ISpVoice derives from the other three in a single line, so one pointer serves all four
        // ids.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISpVoice) ||
            IsEqualIID(id, IID_ISpEventSource) || IsEqualIID(id, IID_ISpNotifySource)) {
            *out = static_cast<ISpVoice*>(this);
            // The caller owns the reference it receives and must release it.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            delete this;
        }
        // Uses the local copy, because the object may already be deleted here.
        return static_cast<ULONG>(left);
    }

    // What the program uses.
    HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* stream) override {
        DWORD now = GetTickCount();
        if ((flags & SPF_PURGEBEFORESPEAK) != 0) {
            logLine(L"<purge>");
            speakingUntil_ = now;
        }
        if (text != nullptr && text[0] != L'\0') {
            logLine(text);
            // Speech still running is queued behind: at tick 1000 with an end at 1300, 400 ms more
            // ends at 1700, but a silent voice would end at 1400. The signed difference keeps the
            // comparison right when the tick count wraps round to 0.
            DWORD from = static_cast<LONG>(speakingUntil_ - now) > 0 ? speakingUntil_ : now;
            speakingUntil_ = from + settingNumber(L"QM_STANDIN_VOICE_MS", 400);
        }
        // The number advances only for callers that ask for it, and for a bare purge too.
        if (stream != nullptr) {
            *stream = ++streams_;
        }
        return S_OK;
    }
    // Polls until the end time has passed, giving S_OK, or until the wait has run out, giving
    // S_FALSE. Speech is tested first, so a wait of 0 simply asks whether the voice is still
    // speaking.
    HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG milliseconds) override {
        DWORD end = GetTickCount() + milliseconds;
        for (;;) {
            if (static_cast<LONG>(speakingUntil_ - GetTickCount()) <= 0) {
                return S_OK;
            }
            if (static_cast<LONG>(end - GetTickCount()) <= 0) {
                return S_FALSE;
            }
            // Gives up the processor between looks; the end of speech may be noticed some
            // milliseconds late.
            Sleep(5);
        }
    }

    // The rest of ISpVoice is not used by the program.
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM,
                                                        LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM,
                                                         LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
    // Returns a handle and not an HRESULT, so null is the only way to say that there is no event.
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG, ULONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown*, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRate(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override {
        return E_NOTIMPL;
    }

  private:
    // Starts at 1 for the creator, which gives that reference up in CreateInstance.
    LONG refs_ = 1;
    // The tick count at which the pretended speech ends; Speak sets it and WaitUntilDone reads it.
    DWORD speakingUntil_ = 0;
    ULONG streams_ = 0;
};

// Has a single static instance that is never deleted, so it needs no real reference count.
class Factory final : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers: nothing depends on the count, and Release must not report 0 for an object
    // that lives on. References to the factory do not enter g_objects; LockServer is what keeps
    // the DLL loaded.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* voice = new StandInVoice();
        // The voice starts with one reference and a successful query adds the caller's. The
        // Release below drops the first, leaving the caller as sole owner; if the query failed, it
        // deletes the voice.
        HRESULT hr = voice->QueryInterface(id, out);
        voice->Release();
        return hr;
    }
    // Locks share the counter with the voices, so each lock must be matched by an unlock before
    // the DLL may go.
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL lock) override {
        if (lock) {
            InterlockedIncrement(&g_objects);
        } else {
            InterlockedDecrement(&g_objects);
        }
        return S_OK;
    }
};

Factory g_factory;

} // namespace

// COM calls this to get the factory, so id names an interface of the factory, not of the voice.
// Only the SAPI voice class is served.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID id, void** out) {
    if (!IsEqualCLSID(clsid, CLSID_SpVoice)) {
        *out = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return g_factory.QueryInterface(id, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return g_objects == 0 ? S_OK : S_FALSE;
}
