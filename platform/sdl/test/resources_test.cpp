// The embedded resources: every file of the tree is in the program, found by its number
// or name, with the sizes its header gives. A picture is carried as its BMP file or as a
// PNG made from it with the very same pixels, a sound as its WAVE file or as a FLAC file
// with the very same samples.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/sound_decode.h"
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
            if (std::memcmp(blob.data, "fLaC", 4) == 0) {
                // Carried as FLAC: the same samples in the same format as the WAVE file.
                std::vector<uint8_t> bytes = readFile(entry.path());
                SDL_AudioSpec source{};
                SDL_AudioSpec carried{};
                std::vector<uint8_t> sourceSamples;
                std::vector<uint8_t> carriedSamples;
                ASSERT_TRUE(sdl::decodeSound(bytes.data(), static_cast<int32_t>(bytes.size()),
                                             &source, &sourceSamples))
                    << name;
                ASSERT_TRUE(sdl::decodeSound(blob.data, blob.size, &carried, &carriedSamples))
                    << name;
                EXPECT_EQ(carried.freq, source.freq) << name;
                EXPECT_EQ(carried.format, source.format) << name;
                EXPECT_EQ(carried.channels, source.channels) << name;
                EXPECT_TRUE(carriedSamples == sourceSamples) << name << ": other samples";
                EXPECT_LT(blob.size, static_cast<int32_t>(bytes.size())) << name;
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
