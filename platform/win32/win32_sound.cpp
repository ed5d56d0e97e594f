// The WAVE resources on winmm's waveOut device, queued a few short buffers ahead from the
// window's thread: the device reports each played buffer to a message-only window, whose
// message the program's message loop (or a modal one) hands back to the player.

#include "platform/win32/win32_sound.h"

#include <cstring>

namespace qm::win32 {

namespace {

constexpr char kWindowClass[] = "QuillmoorSoundDevice";

// Built byte by byte, so it works at any alignment. Each byte is widened before its shift, because
// a promoted int shifted by 24 could reach the sign bit. The bytes 10 00 00 00 (hex) give 16.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

LRESULT CALLBACK soundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_DONE) {
        // The pointer is stored only after the window has been created, so it can still be null
        // here.
        auto* player = reinterpret_cast<SoundPlayer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (player != nullptr) {
            player->bufferDone(reinterpret_cast<HWAVEOUT>(wParam),
                               reinterpret_cast<WAVEHDR*>(lParam));
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// On success the wave's format and samples point into bytes, which must outlive every use of the
// wave. On failure the wave is left zeroed.
bool parseWave(const uint8_t* bytes, size_t size, Wave* wave) {
    *wave = Wave{};
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveFormat = false;
    bool haveData = false;
    // The first chunk follows the 12 header bytes. The size stated in that header is not
    // consulted; the size argument bounds the walk.
    size_t at = 12;
    while (at + 8 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = bytes + at;
        size_t length = le32(chunk + 4);
        const uint8_t* body = chunk + 8;
        size_t room = size - at - 8;
        // The fields below read 16 bytes of the body, so a shorter or overrunning format chunk is
        // skipped like an unknown one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && length <= room) {
            wave->format = body;
            wave->formatSize = static_cast<uint32_t>(length);
            wave->tag = le16(body);
            wave->channels = le16(body + 2);
            wave->rate = le32(body + 4);
            wave->bytesPerSecond = le32(body + 8);
            wave->blockAlign = le16(body + 12);
            wave->bits = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk longer than the file is cut to what the file holds.
            wave->samples = body;
            wave->size = static_cast<uint32_t>(length < room ? length : room);
            haveData = true;
        }
        // Chunks are padded to an even length.
        at += 8 + length + (length & 1);
    }
    // The block size is a divisor here and in the feed, so zero must be refused before the trim
    // below.
    if (!haveFormat || !haveData || wave->blockAlign == 0 || wave->bytesPerSecond == 0) {
        *wave = Wave{};
        return false;
    }
    // Only whole blocks are kept: 1003 bytes in blocks of 4 become 1000. The result may be 0,
    // which start() refuses.
    wave->size -= wave->size % wave->blockAlign;
    return true;
}

// Formats that fail this test still play, but at full volume even while ducked. 16-bit stereo
// passes with a block of 2 * 2 = 4 bytes.
bool scalable(const Wave& wave) {
    return wave.tag == WAVE_FORMAT_PCM && (wave.bits == 8 || wave.bits == 16) &&
           wave.channels > 0 && wave.blockAlign == wave.channels * (wave.bits / 8);
}

void scaleSamples(const Wave& wave, const uint8_t* in, uint8_t* out, uint32_t bytes, int32_t gain) {
    if (wave.bits == 8) {
        for (uint32_t i = 0; i < bytes; ++i) {
            // 8-bit samples are unsigned with silence at 128, so the distance from 128 is scaled.
            // At half gain, 200 becomes 128 + 72 / 2 = 164.
            int32_t centred = static_cast<int32_t>(in[i]) - 128;
            out[i] = static_cast<uint8_t>(128 + centred * gain / kFullGain);
        }
        return;
    }
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        auto sample = static_cast<int16_t>(le16(in + i));
        auto scaled = static_cast<uint16_t>(static_cast<int16_t>(sample * gain / kFullGain));
        out[i] = static_cast<uint8_t>(scaled & 0xFF);
        out[i + 1] = static_cast<uint8_t>(scaled >> 8);
    }
}

void SoundFeed::start(const Wave& wave) {
    wave_ = wave;
    at_ = 0;
}

// Returns the bytes written; 0 means the sound has ended or not even one block fits. Ducking is
// applied as the bytes are copied, so a change is heard only after the buffers already queued.
uint32_t SoundFeed::next(uint8_t* out, uint32_t capacity, bool ducked) {
    if (wave_.blockAlign == 0 || finished()) {
        return 0;
    }
    uint32_t n = wave_.size - at_;
    if (n > capacity) {
        // A capacity of 4410 with blocks of 4 gives 4408, so no block is split between buffers.
        n = capacity - capacity % wave_.blockAlign;
    }
    if (n == 0) {
        return 0;
    }
    if (ducked && scalable(wave_)) {
        scaleSamples(wave_, wave_.samples + at_, out, n, kDuckedGain);
    } else {
        std::memcpy(out, wave_.samples + at_, n);
    }
    at_ += n;
    return n;
}

SoundPlayer::~SoundPlayer() {
    // The device reports to the window, so it is closed before the window goes.
    stop();
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

bool SoundPlayer::makeWindow() {
    if (window_ != nullptr) {
        return true;
    }
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = soundWindowProc;
    wc.hInstance = module;
    wc.lpszClassName = kWindowClass;
    // The result is ignored because a repeated registration fails harmlessly; the window's
    // creation is the real test.
    RegisterClassA(&wc); // a second player finds the class made
    window_ =
        CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (window_ == nullptr) {
        return false;
    }
    // The window keeps this address, so the player must stay at one place in memory while the
    // window exists.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void SoundPlayer::play(HINSTANCE module, const char* name) {
    stop();
    if (name == nullptr) {
        return;
    }
    HRSRC found = FindResourceA(module, name, "WAVE");
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr ||
        !start(static_cast<const uint8_t*>(bytes), SizeofResource(module, found))) {
        // What the player cannot read goes to the system, as before: it plays what it
        // can, and its default sound for a name the program does not have.
        PlaySoundA(name, module, SND_RESOURCE | SND_ASYNC);
        handedToSystem_ = true;
    }
}

// The samples are read as buffers fall free, not copied up front, so bytes must stay valid until
// the sound ends or is stopped.
void SoundPlayer::play(const uint8_t* bytes, size_t size) {
    stop();
    start(bytes, size);
}

// Expects the player to be stopped. False means the data cannot be used or the window could not be
// made, and sends a named sound to the system; a device that will not open still returns true.
bool SoundPlayer::start(const uint8_t* bytes, size_t size) {
    Wave wave;
    if (!parseWave(bytes, size, &wave) || wave.size == 0 || wave.blockAlign > kBufferBytes ||
        !makeWindow()) {
        return false;
    }
    // The format as the device takes it: plain PCM from its fields, any other from the
    // file's own chunk (which then carries cbSize and what follows it).
    WAVEFORMATEX pcm{};
    const WAVEFORMATEX* format = &pcm;
    if (wave.tag == WAVE_FORMAT_PCM) {
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        pcm.nChannels = wave.channels;
        pcm.nSamplesPerSec = wave.rate;
        pcm.nAvgBytesPerSec = wave.bytesPerSecond;
        pcm.nBlockAlign = wave.blockAlign;
        pcm.wBitsPerSample = wave.bits;
    } else if (wave.formatSize >= sizeof(WAVEFORMATEX)) {
        // The size test guarantees that the whole structure, cbSize included, lies inside the
        // chunk. PCM avoids this path because its chunk may be only 16 bytes.
        format = reinterpret_cast<const WAVEFORMATEX*>(wave.format);
    } else {
        return false;
    }
    deviceError_ = waveOutOpen(&out_, device_, format, reinterpret_cast<DWORD_PTR>(window_), 0,
                               CALLBACK_WINDOW);
    if (deviceError_ != MMSYSERR_NOERROR) {
        out_ = nullptr; // no device: the reader goes on in silence
        return true;
    }
    if (memory_.empty()) {
        memory_.assign(static_cast<size_t>(kBuffers) * kBufferBytes, 0);
    }
    // Multiplied in 64 bits so that a large byte rate cannot overflow. For example, 44100 bytes a
    // second over 50 ms would give 2205, trimmed to 2204 for blocks of 4.
    uint64_t wanted = static_cast<uint64_t>(wave.bytesPerSecond) * kBufferMilliseconds / 1000;
    auto bytesPerBuffer = static_cast<uint32_t>(wanted < kBufferBytes ? wanted : kBufferBytes);
    bytesPerBuffer -= bytesPerBuffer % wave.blockAlign;
    // A very low rate can round down to nothing; one block is then used, which fits because larger
    // blocks were refused above.
    bufferBytes_ = bytesPerBuffer > 0 ? bytesPerBuffer : wave.blockAlign;
    feed_.start(wave);
    scalable_ = scalable(wave);
    for (int32_t i = 0; i < kBuffers && queue(headers_[i]); ++i) {
    }
    // With nothing queued no report would ever come to close the device, so it is closed here.
    if (inFlight_ == 0) {
        stop();
    }
    return true;
}

bool SoundPlayer::queue(WAVEHDR& header) {
    bool ducked = ducked_ != nullptr && ducked_(duckContext_);
    // The header must be an element of headers_: its index picks its own slice of memory_, so
    // buffers in flight never overlap.
    auto index = static_cast<size_t>(&header - headers_);
    char* data = reinterpret_cast<char*>(memory_.data() + index * kBufferBytes);
    uint32_t n = feed_.next(reinterpret_cast<uint8_t*>(data), bufferBytes_, ducked);
    if (n == 0) {
        return false;
    }
    header = WAVEHDR{};
    header.lpData = data;
    header.dwBufferLength = n;
    if (waveOutPrepareHeader(out_, &header, sizeof header) != MMSYSERR_NOERROR) {
        return false;
    }
    if (waveOutWrite(out_, &header, sizeof header) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(out_, &header, sizeof header);
        return false;
    }
    ++inFlight_;
    ++buffersQueued_;
    if (ducked && scalable_) {
        ++buffersDucked_;
    }
    return true;
}

// Each played buffer is refilled and queued again, which keeps the sound going until the feed runs
// dry.
void SoundPlayer::bufferDone(HWAVEOUT device, WAVEHDR* header) {
    // A report that comes after its sound was stopped, or for a buffer queued again since,
    // is passed over.
    if (out_ == nullptr || device != out_ || header < headers_ || header >= headers_ + kBuffers ||
        (header->dwFlags & WHDR_DONE) == 0 || (header->dwFlags & WHDR_PREPARED) == 0) {
        // stop() clears the flags, so a late report finds its header unprepared even if a new
        // device has the same handle. A requeued header is not marked done until it has played.
        return;
    }
    waveOutUnprepareHeader(out_, header, sizeof *header);
    --inFlight_;
    // A device with buffers still queued cannot be closed. With three in flight and the feed
    // empty, the reports count 2, 1, 0, and the last one closes it.
    if (!queue(*header) && inFlight_ == 0) {
        waveOutClose(out_);
        out_ = nullptr;
    }
}

void SoundPlayer::stop() {
    if (handedToSystem_) {
        PlaySoundA(nullptr, nullptr, SND_ASYNC | SND_NODEFAULT);
        handedToSystem_ = false;
    }
    if (out_ == nullptr) {
        return;
    }
    // The reset must come first, since a header still in the device's queue cannot be unprepared.
    waveOutReset(out_); // every queued buffer comes back, marked done
    for (WAVEHDR& header : headers_) {
        if ((header.dwFlags & WHDR_PREPARED) != 0) {
            waveOutUnprepareHeader(out_, &header, sizeof header);
        }
        header = WAVEHDR{};
    }
    waveOutClose(out_);
    out_ = nullptr;
    inFlight_ = 0;
}

} // namespace qm::win32
