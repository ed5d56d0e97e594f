// The embedded resources: every file of the tree is in the program, found by its number
// or name, with the sizes its header gives. A picture is carried as its BMP file or as a
// PNG made from it with the very same pixels, a sound as its WAVE file or as an Opus file
// that plays as long and as loud as it, and a font as a subset that keeps every glyph the
// program draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/sdl/sound_stream.h"
#include "resources/resources.h"

namespace qm::resources {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The pixels of a picture file, decoded and taken as 32-bit RGB, row after row; empty when
// it cannot be decoded.
std::vector<uint32_t> pixelsOf(const uint8_t* data, size_t size, int* w, int* h) {
    std::vector<uint32_t> out;
    SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (image == nullptr) {
        return out;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(image);
    if (rgb == nullptr) {
        return out;
    }
    *w = rgb->w;
    *h = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        out.insert(out.end(), row, row + rgb->w);
    }
    SDL_FreeSurface(rgb);
    return out;
}

TEST(Resources, EveryBitmapFileIsEmbeddedWithItsPixelsAndSize) {
    fs::path folder = fs::path(QM_SOURCE_DIR) / "resources/pictures/bmp";
    int32_t files = 0;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".bmp") {
                continue;
            }
            ++files;
            auto id = static_cast<uint16_t>(std::stoi(entry.path().stem().string()));
            std::vector<uint8_t> bytes = readFile(entry.path());
            Blob blob = bitmap(id);
            ASSERT_NE(blob.data, nullptr) << entry.path();
            int32_t w = 0;
            int32_t h = 0;
            if (readPngSize(blob.data, blob.size, &w, &h)) {
                int bw = 0;
                int bh = 0;
                int pw = 0;
                int ph = 0;
                std::vector<uint32_t> source = pixelsOf(bytes.data(), bytes.size(), &bw, &bh);
                std::vector<uint32_t> carried =
                    pixelsOf(blob.data, static_cast<size_t>(blob.size), &pw, &ph);
                ASSERT_FALSE(source.empty()) << entry.path();
                EXPECT_EQ(pw, bw) << entry.path();
                EXPECT_EQ(ph, bh) << entry.path();
                EXPECT_TRUE(carried == source) << entry.path() << ": other pixels";
                EXPECT_LT(blob.size, static_cast<int32_t>(bytes.size())) << entry.path();
            } else {
                ASSERT_EQ(blob.size, static_cast<int32_t>(bytes.size())) << entry.path();
                EXPECT_EQ(std::memcmp(blob.data, bytes.data(), bytes.size()), 0) << entry.path();
            }
        }
    }
    EXPECT_EQ(bitmapCount(), files);
    int32_t count = 0;
    const BitmapResource* sizes = bitmapSizes(&count);
    EXPECT_EQ(count, files);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(sizes[i - 1].id, sizes[i].id);
        }
        Blob blob = bitmap(sizes[i].id);
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_TRUE(readPictureSize(blob.data, blob.size, &w, &h));
        EXPECT_EQ(sizes[i].width, w);
        EXPECT_EQ(sizes[i].height, h);
    }
    EXPECT_EQ(bitmap(1).data, nullptr);
}

// A sound file played through a SoundStream for a device of `device`'s format, `piece`
// bytes at a time (ducked or not), to its end; false when it cannot be played.
bool playWhole(const uint8_t* data, size_t size, SDL_AudioSpec device, std::vector<uint8_t>* out,
               int piece = 4096, bool ducked = false) {
    device.silence = device.format == AUDIO_U8 ? 0x80 : 0;
    device.size = 4096;
    sdl::SoundStream stream(device);
    out->clear();
    if (!stream.start(data, static_cast<int32_t>(size))) {
        return false;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    while (stream.playing()) {
        stream.fill(buffer.data(), piece, ducked);
        out->insert(out->end(), buffer.begin(), buffer.end());
    }
    size_t frame = SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels;
    out->resize(static_cast<size_t>(stream.framesPlayed()) * frame);
    return true;
}

SDL_AudioSpec deviceSpec(int rate, SDL_AudioFormat format, int channels) {
    SDL_AudioSpec device{};
    device.freq = rate;
    device.format = format;
    device.channels = static_cast<Uint8>(channels);
    return device;
}

// A sound file played as the backend plays it for a device of `rate` Hz, taking mono
// floats; empty when it cannot be played.
std::vector<float> monoAt(const uint8_t* data, size_t size, int rate) {
    std::vector<uint8_t> bytes;
    if (!playWhole(data, size, deviceSpec(rate, AUDIO_F32SYS, 1), &bytes)) {
        return {};
    }
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// A WAVE file loaded and converted whole by SDL (SDL_AudioCVT) to mono floats at `rate` Hz;
// empty when it cannot be.
std::vector<float> waveMonoAt(const std::vector<uint8_t>& file, int rate) {
    SDL_AudioSpec source{};
    uint8_t* samples = nullptr;
    uint32_t length = 0;
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &source,
                       &samples, &length) == nullptr) {
        return {};
    }
    SDL_AudioCVT cvt;
    std::vector<uint8_t> bytes;
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_F32SYS, 1,
                          rate) >= 0) {
        bytes.resize(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(bytes.data(), samples, length);
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed == 0) {
            cvt.len_cvt = cvt.len;
        } else if (SDL_ConvertAudio(&cvt) != 0) {
            cvt.len_cvt = 0;
        }
        bytes.resize(static_cast<size_t>(cvt.len_cvt));
    }
    SDL_FreeWAV(samples);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// The RMS level in dB below full scale of samples [from, to).
double levelDb(const std::vector<float>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < v.size(); ++i) {
        sum += static_cast<double>(v[i]) * static_cast<double>(v[i]);
    }
    double n = static_cast<double>(std::max<size_t>(to - from, 1));
    return 10.0 * std::log10(std::max(sum / n, 1e-12));
}

// How an embedded Opus sound may differ from its WAVE source, both at 48 kHz: its length, its RMS
// level over the whole sound, and the level of every 100 ms that is louder than kQuietDb (so that
// the same sound is heard at the same moments, not only as loud on the whole).
constexpr double kLengthToleranceS = 0.002;
constexpr double kLevelToleranceDb = 0.2;
constexpr double kQuietDb = -40.0;
constexpr double kStretchToleranceDb = 1.0;

TEST(Resources, EveryWaveFileIsEmbeddedByName) {
    fs::path folder = fs::path(QM_SOURCE_DIR) / "resources/sounds/wav";
    int32_t files = 0;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".wav") {
                continue;
            }
            ++files;
            std::string name = entry.path().stem().string();
            Blob blob = wave(name.c_str());
            ASSERT_NE(blob.data, nullptr) << name;
            if (std::memcmp(blob.data, "OggS", 4) == 0) {
                // Carried as Opus: as long and as loud as the WAVE file, stretch by stretch.
                std::vector<uint8_t> bytes = readFile(entry.path());
                SDL_AudioSpec source{};
                uint8_t* sourceSamples = nullptr;
                uint32_t sourceBytes = 0;
                ASSERT_NE(
                    SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())),
                                   1, &source, &sourceSamples, &sourceBytes),
                    nullptr)
                    << name;
                SDL_FreeWAV(sourceSamples);
                // Opus decodes at 48 kHz, 16-bit: for such a device nothing is converted.
                std::vector<uint8_t> carried;
                ASSERT_TRUE(playWhole(blob.data, static_cast<size_t>(blob.size),
                                      deviceSpec(sdl::kOpusRate, AUDIO_S16SYS, source.channels),
                                      &carried))
                    << name;
                EXPECT_NEAR(
                    static_cast<double>(carried.size()) / 2 / source.channels / sdl::kOpusRate,
                    static_cast<double>(sourceBytes) / (SDL_AUDIO_BITSIZE(source.format) / 8) /
                        source.channels / source.freq,
                    kLengthToleranceS)
                    << name;
                // Both at 48 kHz, the rate the device is asked for: the WAVE file as SDL
                // converts it, the Opus file as the program plays it.
                std::vector<float> wave = waveMonoAt(bytes, sdl::kOpusRate);
                std::vector<float> opus =
                    monoAt(blob.data, static_cast<size_t>(blob.size), sdl::kOpusRate);
                ASSERT_FALSE(wave.empty()) << name;
                double rate = sdl::kOpusRate;
                double lengthS = static_cast<double>(wave.size()) / rate;
                double lengthDiffS =
                    (static_cast<double>(opus.size()) - static_cast<double>(wave.size())) / rate;
                double levelDiffDb = levelDb(opus, 0, opus.size()) - levelDb(wave, 0, wave.size());
                auto stretch = static_cast<size_t>(rate / 10);
                double worstDb = 0;
                for (size_t at = 0; at + stretch <= std::min(wave.size(), opus.size());
                     at += stretch) {
                    double w = levelDb(wave, at, at + stretch);
                    if (w > kQuietDb) {
                        double d = levelDb(opus, at, at + stretch) - w;
                        worstDb = std::fabs(d) > std::fabs(worstDb) ? d : worstDb;
                    }
                }
                std::printf("%-16s %6.3f s  length %+.4f s  level %+.3f dB  worst 100 ms "
                            "%+.2f dB  %7d bytes (WAVE %zu)\n",
                            name.c_str(), lengthS, lengthDiffS, levelDiffDb, worstDb, blob.size,
                            bytes.size());
                EXPECT_LE(std::fabs(lengthDiffS), kLengthToleranceS) << name;
                EXPECT_LE(std::fabs(levelDiffDb), kLevelToleranceDb) << name;
                EXPECT_LE(std::fabs(worstDb), kStretchToleranceDb) << name;
                EXPECT_LT(blob.size, static_cast<int32_t>(bytes.size()) / 2) << name;
            } else {
                EXPECT_EQ(blob.size, static_cast<int32_t>(fs::file_size(entry.path()))) << name;
                EXPECT_EQ(std::memcmp(blob.data, "RIFF", 4), 0) << name;
            }
            // Resource names are found whatever their case.
            std::string lower = name;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(wave(lower.c_str()).data, blob.data) << name;
        }
    }
    EXPECT_EQ(waveCount(), files);
    EXPECT_EQ(wave("NO_SUCH_SOUND").data, nullptr);
    EXPECT_EQ(wave(nullptr).data, nullptr);
    for (int32_t i = 0; i < waveCount(); ++i) {
        EXPECT_NE(waveName(i), nullptr);
    }
    EXPECT_EQ(waveName(waveCount()), nullptr);
}

// A damaged Opus file is never played as noise: one that cannot be read is refused; a page
// whose checksum fails is a hole, and the sound ends there; one cut short plays what is
// left of it, never more. What is played is the undamaged sound's start, exactly.
TEST(Resources, ADamagedOpusSoundIsRefusedOrCutShort) {
    Blob blob = wave("THEME_OPENING");
    if (blob.data == nullptr || std::memcmp(blob.data, "OggS", 4) != 0) {
        GTEST_SKIP() << "the sounds are not carried as Opus in this build";
    }
    SDL_AudioSpec device = deviceSpec(sdl::kOpusRate, AUDIO_S16SYS, 1);
    std::vector<uint8_t> whole(blob.data, blob.data + blob.size);
    std::vector<uint8_t> full;
    ASSERT_TRUE(playWhole(whole.data(), whole.size(), device, &full));
    std::vector<uint8_t> junk = {'O', 'g', 'g', 'S'};
    junk.resize(4096, 0x41);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case refused[] = {
        {"Ogg's tag and junk", junk},
        {"the first 200 bytes", std::vector<uint8_t>(whole.begin(), whole.begin() + 200)},
        {"the tag alone", std::vector<uint8_t>(whole.begin(), whole.begin() + 4)},
    };
    for (const Case& c : refused) {
        std::vector<uint8_t> samples(10, 1);
        EXPECT_FALSE(playWhole(c.bytes.data(), c.bytes.size(), device, &samples)) << c.what;
        EXPECT_TRUE(samples.empty()) << c.what;
    }
    std::vector<uint8_t> flipped = whole;
    flipped[flipped.size() / 2] ^= 0x40;
    const Case cut[] = {
        {"a byte changed in the middle", flipped},
        {"the first half", std::vector<uint8_t>(whole.begin(), whole.begin() + blob.size / 2)},
    };
    for (const Case& c : cut) {
        std::vector<uint8_t> samples;
        ASSERT_TRUE(playWhole(c.bytes.data(), c.bytes.size(), device, &samples)) << c.what;
        EXPECT_GT(samples.size(), full.size() / 4) << c.what;
        EXPECT_LT(samples.size(), full.size() * 3 / 4) << c.what;
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), full.begin())) << c.what;
    }
}

// The stream gives the same samples whatever the pieces the device asks for, converted or
// not; ducked, every sample is a quarter of the full one (about 12 dB down); a WAVE file
// plays as SDL's own loader and converter make it.
TEST(Resources, ASoundStreamsTheSameInAnyPieces) {
    Blob blob = wave("THEME_OPENING");
    if (blob.data == nullptr) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    const SDL_AudioSpec devices[] = {
        deviceSpec(sdl::kOpusRate, AUDIO_S16SYS, 1), // Opus as it is decoded
        deviceSpec(44100, AUDIO_S16SYS, 2),          // resampled, made stereo
        deviceSpec(22050, AUDIO_U8, 1),
    };
    for (const SDL_AudioSpec& device : devices) {
        std::vector<uint8_t> reference;
        ASSERT_TRUE(playWhole(blob.data, static_cast<size_t>(blob.size), device, &reference, 4096));
        ASSERT_GT(reference.size(), 48000u) << device.freq;
        for (int piece : {256, 4000, 16384}) {
            std::vector<uint8_t> other;
            int frame = SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels;
            ASSERT_TRUE(playWhole(blob.data, static_cast<size_t>(blob.size), device, &other,
                                  piece - piece % frame));
            EXPECT_EQ(other.size(), reference.size()) << device.freq << " in " << piece;
            EXPECT_TRUE(other == reference) << device.freq << " in " << piece;
        }
    }
    std::vector<uint8_t> full;
    std::vector<uint8_t> ducked;
    SDL_AudioSpec device = devices[0];
    ASSERT_TRUE(playWhole(blob.data, static_cast<size_t>(blob.size), device, &full));
    ASSERT_TRUE(playWhole(blob.data, static_cast<size_t>(blob.size), device, &ducked, 4096, true));
    ASSERT_EQ(ducked.size(), full.size());
    std::vector<int16_t> a(full.size() / 2);
    std::vector<int16_t> b(ducked.size() / 2);
    std::memcpy(a.data(), full.data(), full.size());
    std::memcpy(b.data(), ducked.data(), ducked.size());
    size_t wrong = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        wrong += b[i] != static_cast<int16_t>(a[i] * sdl::kDuckedVolume / SDL_MIX_MAXVOLUME);
    }
    EXPECT_EQ(wrong, 0u);

    // A WAVE file: as SDL loads it and converts it whole.
    fs::path path = fs::path(QM_SOURCE_DIR) / "resources/sounds/wav/JACKDAW_CALL.wav";
    std::vector<uint8_t> bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    SDL_AudioSpec source{};
    uint8_t* samples = nullptr;
    uint32_t length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                             &source, &samples, &length),
              nullptr);
    SDL_AudioCVT cvt;
    ASSERT_GE(SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, device.format,
                                device.channels, device.freq),
              0);
    std::vector<uint8_t> converted(static_cast<size_t>(length) * cvt.len_mult);
    std::memcpy(converted.data(), samples, length);
    SDL_FreeWAV(samples);
    cvt.buf = converted.data();
    cvt.len = static_cast<int>(length);
    ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
    converted.resize(static_cast<size_t>(cvt.len_cvt));
    std::vector<uint8_t> streamed;
    ASSERT_TRUE(playWhole(bytes.data(), bytes.size(), device, &streamed));
    EXPECT_NEAR(static_cast<double>(streamed.size()), static_cast<double>(converted.size()), 64);
}

// The code points of a UTF-8 text (bytes that are not UTF-8 are skipped).
std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > text.size()) {
            ++i;
            continue;
        }
        uint32_t v = n == 1 ? c : c & (0x7Fu >> n);
        for (int k = 1; k < n; ++k) {
            v = (v << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        }
        out.push_back(v);
        i += static_cast<size_t>(n);
    }
    return out;
}

// A line of text drawn with SDL_ttf at 21 pixels, as 8-bit coverage; empty when it fails.
std::vector<uint8_t> drawn(TTF_Font* font, const std::string& utf8, int* w, int* h) {
    std::vector<uint8_t> out;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) {
        return out;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb == nullptr) {
        return out;
    }
    *w = argb->w;
    *h = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            out.push_back(static_cast<uint8_t>(row[x] >> 24));
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

TEST(Resources, BothFontFacesAreEmbeddedFromTheInstalledPackage) {
    for (FontFace face : {FontFace::Regular, FontFace::Bold}) {
        Blob blob = font(face);
        ASSERT_NE(blob.data, nullptr);
        ASSERT_GT(blob.size, 1000);
        // A TrueType file starts with the version 1.0 tag.
        EXPECT_EQ(blob.data[0], 0);
        EXPECT_EQ(blob.data[1], 1);
    }
    EXPECT_NE(font(FontFace::Regular).data, font(FontFace::Bold).data);
}

// The carried fonts (subsets, or the whole files) hold a glyph for every character of the
// book and of printable Latin-1, each measured and drawn as the installed font measures and
// draws it, kerning and hinting included.
TEST(Resources, TheCarriedFontsDrawEveryCharacterAsTheInstalledFonts) {
    ASSERT_EQ(TTF_WasInit() != 0 || TTF_Init() == 0, true);
    std::vector<uint8_t> book = readFile(fs::path(QM_SOURCE_DIR) / "book/quillmoor.book");
    std::string text(book.begin(), book.end());
    text += "\n";
    for (uint32_t c = 0x20; c <= 0xFF; ++c) {
        if (c < 0x7F || c >= 0xA0) {
            char utf8[3] = {static_cast<char>(c), 0, 0};
            if (c >= 0x80) {
                utf8[0] = static_cast<char>(0xC0 | (c >> 6));
                utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
            }
            text += utf8;
        }
    }
    std::vector<uint32_t> wanted = codePoints(text);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [](uint32_t c) { return c < 0x20; }),
                 wanted.end());
    ASSERT_GT(wanted.size(), 180u);
    // Lines that kern (AV, To, Wa, y.), every line of the book, and its own words.
    std::vector<std::string> lines = {
        "AVA To Wa Ty. Yo LT P. \xC3\x86on \xC3\xA9t\xC3\xA9 \xC3\x9F \xC2\xBF?",
        "Go down to Grandmother's study, where the fog has not yet crept.",
        "\"Wren,\" said the heron. {[(0123456789)]} @#$%&*+-=/\\|~^_`<>",
    };
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) {
            lines.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    const char* files[] = {QM_FONT_DIR "/DejaVuSans.ttf", QM_FONT_DIR "/DejaVuSans-Bold.ttf"};
    for (FontFace face : {FontFace::Regular, FontFace::Bold}) {
        std::vector<uint8_t> whole = readFile(files[static_cast<int>(face)]);
        ASSERT_FALSE(whole.empty()) << files[static_cast<int>(face)];
        Blob blob = font(face);
        TTF_Font* installed =
            TTF_OpenFontRW(SDL_RWFromConstMem(whole.data(), static_cast<int>(whole.size())), 1, 21);
        TTF_Font* carried = TTF_OpenFontRW(SDL_RWFromConstMem(blob.data, blob.size), 1, 21);
        ASSERT_NE(installed, nullptr);
        ASSERT_NE(carried, nullptr);
        for (uint32_t c : wanted) {
            if (TTF_GlyphIsProvided32(installed, c) == 0) {
                continue;
            }
            EXPECT_NE(TTF_GlyphIsProvided32(carried, c), 0) << "U+" << std::hex << c;
            int a[5] = {};
            int b[5] = {};
            TTF_GlyphMetrics32(installed, c, &a[0], &a[1], &a[2], &a[3], &a[4]);
            TTF_GlyphMetrics32(carried, c, &b[0], &b[1], &b[2], &b[3], &b[4]);
            EXPECT_TRUE(std::equal(a, a + 5, b)) << "U+" << std::hex << c;
        }
        for (const std::string& line : lines) {
            int wa = 0;
            int ha = 0;
            int wb = 0;
            int hb = 0;
            std::vector<uint8_t> pa = drawn(installed, line, &wa, &ha);
            std::vector<uint8_t> pb = drawn(carried, line, &wb, &hb);
            if (pa.empty()) {
                continue; // a line of blanks only: nothing is drawn
            }
            EXPECT_EQ(wa, wb) << line;
            EXPECT_EQ(ha, hb) << line;
            EXPECT_TRUE(pa == pb) << line << ": drawn otherwise";
        }
        TTF_CloseFont(installed);
        TTF_CloseFont(carried);
    }
}

TEST(Resources, BmpHeaderSizes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t width;
        int32_t height;
    };
    auto header = [](int32_t infoSize, int32_t w, int32_t h) {
        std::vector<uint8_t> b(54, 0);
        b[0] = 'B';
        b[1] = 'M';
        auto put32 = [&](size_t at, int32_t v) {
            for (int i = 0; i < 4; ++i) {
                b[at + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
            }
        };
        put32(14, infoSize);
        if (infoSize == 12) {
            b[18] = static_cast<uint8_t>(w);
            b[19] = static_cast<uint8_t>(w >> 8);
            b[20] = static_cast<uint8_t>(h);
            b[21] = static_cast<uint8_t>(h >> 8);
        } else {
            put32(18, w);
            put32(22, h);
        }
        return b;
    };
    std::vector<uint8_t> notBmp = header(40, 10, 10);
    notBmp[0] = 'X';
    const Case cases[] = {
        {"Windows header", header(40, 320, 260), true, 320, 260},
        {"stored top-down", header(40, 40, -22), true, 40, 22},
        {"version 5 header", header(124, 159, 134), true, 159, 134},
        {"old 12-byte header", header(12, 16, 9), true, 16, 9},
        {"unknown header size", header(20, 16, 9), false, 0, 0},
        {"zero width", header(40, 0, 9), false, 0, 0},
        {"not a BMP", notBmp, false, 0, 0},
        {"too short", std::vector<uint8_t>{'B', 'M', 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t w = -1;
        int32_t h = -1;
        bool ok = readBmpSize(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &w, &h);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.what;
            EXPECT_EQ(h, c.height) << c.what;
        }
    }
    EXPECT_FALSE(readBmpSize(nullptr, 100, nullptr, nullptr));
}

} // namespace
} // namespace qm::resources
