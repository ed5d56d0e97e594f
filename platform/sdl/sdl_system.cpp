// The SDL backend's links to the system: the sounds, the saved-state file with its
// lock, the socket over which a second copy finds the running one, and the system's facts
// (its tick count and version).

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sound_stream.h"
#include "resources/resources.h"

namespace qm {

using namespace sdl;

namespace {

constexpr int kRaiseReplyTimeoutMs = 3000;
constexpr int kRaiseRetryStepMs = 20; // between two tries to reach a copy that is starting
constexpr int kListenBacklog = 64;    // copies started at once all wait their turn

// The folder part of a file name: "." for a name without one.
std::string folderOf(const char* name) {
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) {
        return ".";
    }
    if (slash == name) {
        return "/";
    }
    return std::string(name, static_cast<size_t>(slash - name));
}

// Makes a folder's entries durable; 0, or the error.
int syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

std::string upperCase(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        out += *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
    return out;
}

// An abstract Unix socket address (its name starts with a NUL and is not a file).
socklen_t abstractAddress(const std::string& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    size_t n = std::min(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Creates the file, failing if it exists, already locked: a copy that opens it the moment
// it appears must not get the lock before its maker does (and read a file not yet
// written). The file is made without a name, locked, and then given its name; where the
// file system cannot make a nameless file, it is created and locked at once.
int createLocked(const char* name) {
    std::string folder = folderOf(name);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) {
            return fd;
        }
        int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            return -1; // another copy made it first
        }
    }
    fd = ::open(name, O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// ---- Sound ------------------------------------------------------------------------------------

void SdlPlatform::audioCallback(void* userdata, Uint8* stream, int length) {
    // SDL holds the device's lock while it calls this.
    auto* self = static_cast<SdlPlatform*>(userdata);
    if (self->sound_) {
        self->sound_->fill(stream, length, self->ducked_);
    } else {
        SDL_memset(stream, self->audioSpec_.silence, static_cast<size_t>(length));
    }
}

void SdlPlatform::openAudio() {
    if (audioTried_) {
        return;
    }
    audioTried_ = true;
    if (!options_.audio) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return; // no audio: the reader reads in silence
    }
    audioStarted_ = true;
    // The rate the Opus sounds are decoded at, so that they need no resampling.
    SDL_AudioSpec want{};
    want.freq = sdl::kOpusRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlPlatform::audioCallback;
    want.userdata = this;
    audioDevice_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    if (audioDevice_ != 0) {
        // The device starts paused: its callback does not run before it is unpaused.
        sound_ = std::make_unique<sdl::SoundStream>(audioSpec_);
        SDL_PauseAudioDevice(audioDevice_, 0);
    }
}

void SdlPlatform::playSound(const char* resourceName) {
    // The request is taken now and the sound starts once the page it belongs to is on
    // the screen: opening the device never delays a page.
    playing_ = resourceName != nullptr ? resourceName : "";
    soundPending_ = true;
    stopStream(); // a new cue cuts the old one at once
}

void SdlPlatform::stopStream() {
    if (audioDevice_ != 0) {
        SDL_LockAudioDevice(audioDevice_);
        sound_->stop();
        SDL_UnlockAudioDevice(audioDevice_);
    }
}

bool SdlPlatform::soundPlaying() const {
    if (audioDevice_ == 0) {
        return false;
    }
    SDL_LockAudioDevice(audioDevice_);
    bool playing = sound_->playing();
    SDL_UnlockAudioDevice(audioDevice_);
    return playing;
}

int64_t SdlPlatform::soundFramesPlayed() const {
    if (audioDevice_ == 0) {
        return 0;
    }
    SDL_LockAudioDevice(audioDevice_);
    int64_t frames = sound_->framesPlayed();
    SDL_UnlockAudioDevice(audioDevice_);
    return frames;
}

void SdlPlatform::stopSound() {
    playing_.clear();
    soundPending_ = false;
    stopStream();
}

void SdlPlatform::startPendingSound() {
    if (!soundPending_) {
        return;
    }
    soundPending_ = false;
    openAudio();
    if (audioDevice_ == 0 || playing_.empty()) {
        return;
    }
    // Only the file's headers are read here; the callback decodes the rest as it plays.
    // A sound that is missing or unreadable is silence.
    resources::Blob blob = resources::wave(upperCase(playing_.c_str()).c_str());
    SDL_LockAudioDevice(audioDevice_);
    ducked_ = speech_ && speech_->speaking();
    sound_->start(blob.data, blob.size, true); // read-only data of the program
    SDL_UnlockAudioDevice(audioDevice_);
}

// ---- Speech -----------------------------------------------------------------------------

void SdlPlatform::speak(const char* text, bool interrupt) {
    if (!speech_) {
        speech_ = std::make_unique<sdl::SpeechClient>(userEvent_);
    }
    speech_->speak(text, interrupt);
    followSpeech();
}

void SdlPlatform::stopSpeaking() {
    if (speech_) {
        speech_->stop();
        followSpeech();
    }
}

bool SdlPlatform::speechAvailable() {
    if (!speech_) {
        speech_ = std::make_unique<sdl::SpeechClient>(userEvent_);
    }
    return speech_->available();
}

void SdlPlatform::followSpeech() {
    bool duck = speech_ && speech_->speaking();
    if (duck == ducked_) {
        return;
    }
    // The callback reads the flag under the device's lock: the next buffer follows it.
    if (audioDevice_ != 0) {
        SDL_LockAudioDevice(audioDevice_);
    }
    ducked_ = duck;
    if (audioDevice_ != 0) {
        SDL_UnlockAudioDevice(audioDevice_);
    }
}

// ---- The saved-state file -----------------------------------------------------------------

bool SdlPlatform::stateFileExists(const char* name) {
    if (options_.memoryStateFile) {
        return memoryExists_;
    }
    struct stat info;
    return name != nullptr && ::stat(name, &info) == 0;
}

bool SdlPlatform::openStateFile(const char* name, bool createNew) {
    if (options_.memoryStateFile) {
        if (memoryOpen_ || (createNew && memoryExists_) || (!createNew && !memoryExists_)) {
            return false;
        }
        memoryExists_ = true;
        memoryOpen_ = true;
        startListening();
        return true;
    }
    if (name == nullptr || stateFd_ >= 0) {
        return false;
    }
    int fd = createNew ? createLocked(name) : ::open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The lock is held until the file is closed: while one copy holds it, no other can.
    if (!createNew && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    stateFd_ = fd;
    // A second copy may already be asking for this one: it is answered from now on, not
    // only once the window exists.
    startListening();
    if (createNew) {
        // The new file's name must reach the disk as well as its bytes.
        stateFolder_ = folderOf(name);
        folderSyncPending_ = syncFolder(stateFolder_) != 0;
    }
    return true;
}

int32_t SdlPlatform::readStateFile(uint8_t* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    if (options_.memoryStateFile) {
        if (!memoryOpen_) {
            return 0;
        }
        auto n =
            static_cast<int32_t>(std::min<size_t>(memoryFile_.size(), static_cast<size_t>(size)));
        std::memcpy(buffer, memoryFile_.data(), static_cast<size_t>(n));
        return n;
    }
    if (stateFd_ < 0) {
        return 0;
    }
    int32_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(stateFd_, buffer + done, static_cast<size_t>(size - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

void SdlPlatform::setStateError(const char* what, int error) {
    const char* text = error != 0 ? std::strerror(error) : what;
    std::snprintf(stateError_, sizeof stateError_, "%s", text != nullptr ? text : "");
}

bool SdlPlatform::writeStateFile(const uint8_t* data, int32_t size) {
    stateError_[0] = '\0';
    if (data == nullptr || size < 0) {
        setStateError("nothing to write", 0);
        return false;
    }
    if (options_.memoryStateFile) {
        if (!memoryOpen_) {
            setStateError("the file is not open", 0);
            return false;
        }
        if (memoryFile_.size() < static_cast<size_t>(size)) {
            memoryFile_.resize(static_cast<size_t>(size));
        }
        std::memcpy(memoryFile_.data(), data, static_cast<size_t>(size));
        return true;
    }
    if (stateFd_ < 0) {
        setStateError("the file is not open", 0);
        return false;
    }
    int32_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(stateFd_, data + done, static_cast<size_t>(size - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            setStateError("", errno);
            return false;
        }
        if (n == 0) {
            setStateError("", ENOSPC); // a write that takes nothing: no room
            return false;
        }
        done += static_cast<int32_t>(n);
    }
    // A full disk or an I/O error may show only here, when the bytes go to the disk.
    if (::fsync(stateFd_) != 0) {
        setStateError("", errno);
        return false;
    }
    if (folderSyncPending_) {
        int error = syncFolder(stateFolder_);
        if (error != 0) {
            setStateError("", error);
            return false;
        }
        folderSyncPending_ = false;
    }
    return true;
}

void SdlPlatform::closeStateFile() {
    // With the lock goes the duty to answer a second copy.
    stopListening();
    if (options_.memoryStateFile) {
        memoryOpen_ = false;
        return;
    }
    if (stateFd_ >= 0) {
        ::close(stateFd_);
        stateFd_ = -1;
    }
}

const uint8_t* SdlPlatform::memoryStateData(int32_t* size) const {
    *size = static_cast<int32_t>(memoryFile_.size());
    return memoryFile_.data();
}

void SdlPlatform::setMemoryStateFile(const uint8_t* data, int32_t size) {
    memoryFile_.assign(data, data + (size > 0 ? size : 0));
    memoryExists_ = true;
}

// ---- The running copy -----------------------------------------------------------------------

std::string SdlPlatform::socketName(const char* className) const {
    // One reader per folder: the name holds the class name and a hash of the folder.
    char cwd[PATH_MAX];
    const char* folder = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = folder; *p != '\0'; ++p) {
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(hash));
    return std::string(className != nullptr ? className : "") + suffix;
}

void SdlPlatform::startListening() {
    if (!options_.singleInstance || listenFd_ >= 0) {
        return;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    sockaddr_un address;
    socklen_t length = abstractAddress(socketName(options_.className), &address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, kListenBacklog) != 0) {
        ::close(fd);
        return;
    }
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    listener_ = std::thread([this] { listenLoop(); });
}

void SdlPlatform::stopListening() {
    if (listenFd_ < 0) {
        return;
    }
    char stop = 'x';
    ssize_t written = ::write(wakePipe_[1], &stop, 1);
    (void)written;
    if (listener_.joinable()) {
        listener_.join();
    }
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = -1;
    wakePipe_[0] = wakePipe_[1] = -1;
}

void SdlPlatform::listenLoop() {
    // Runs on its own thread: it only answers the socket and queues an event for the
    // event loop, which does the raising.
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        char request[64] = {};
        pollfd in{connection, POLLIN, 0};
        if (::poll(&in, 1, 1000) > 0) {
            ssize_t n = ::read(connection, request, sizeof request - 1);
            if (n > 0 && std::strncmp(request, "raise", 5) == 0) {
                SDL_Event e{};
                e.type = userEvent_;
                e.user.code = kEventRaise;
                SDL_PushEvent(&e);
                static const char kReply[] = "ok\n";
                ssize_t sent = ::send(connection, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
                (void)sent;
            }
        }
        ::close(connection);
    }
}

bool SdlPlatform::raiseRunningCopy(const char* className) {
    sockaddr_un address;
    socklen_t length = abstractAddress(socketName(className), &address);
    // The copy that holds the file may be a moment from listening (it won the race to
    // the file a moment ago): the connection is tried again until raiseRetryMs is over.
    int fd = -1;
    uint32_t start = SDL_GetTicks();
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            break;
        }
        ::close(fd);
        fd = -1;
        if (SDL_GetTicks() - start >= static_cast<uint32_t>(std::max(options_.raiseRetryMs, 0))) {
            return false;
        }
        SDL_Delay(kRaiseRetryStepMs);
    }
    bool raised = false;
    static const char kRequest[] = "raise\n";
    if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) ==
        static_cast<ssize_t>(sizeof kRequest - 1)) {
        pollfd in{fd, POLLIN, 0};
        char reply[8] = {};
        if (::poll(&in, 1, kRaiseReplyTimeoutMs) > 0 && ::read(fd, reply, sizeof reply - 1) > 0) {
            raised = std::strncmp(reply, "ok", 2) == 0;
        }
    }
    ::close(fd);
    return raised;
}

// ---- The system -----------------------------------------------------------------------------

uint32_t SdlPlatform::tickCount() {
    // The time since the system started, suspended time included, as the random
    // generator's first seed expects: not the time since this program started.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return SDL_GetTicks();
    }
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms); // wraps after 49.7 days, as a tick count does
}

void SdlPlatform::osVersion(int32_t* major, int32_t* minor) {
    int32_t a = 0;
    int32_t b = 0;
    struct utsname name;
    if (uname(&name) == 0) {
        if (std::sscanf(name.release, "%d.%d", &a, &b) < 2) {
            b = 0;
        }
    }
    if (major != nullptr) {
        *major = a;
    }
    if (minor != nullptr) {
        *minor = b;
    }
}

} // namespace qm
