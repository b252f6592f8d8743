/*
 * Checks the readers and writers for the two sound file formats, wave and qxw, and the choice
 * between them by file name. Small helpers build wave files chunk by chunk, which allows sizes
 * that lie, missing chunks and cut ends that the encoder would not write. Two synthesised sounds
 * serve as the known content, and each decoder is given bytes and an output that the test compares
 * with them. Short data is expected to be cut to what is there, while unusable files must return
 * an error and leave the samples in the output as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/sound/qxw_file.h"
#include "engine/sound/sound_file.h"
#include "engine/sound/wave_file.h"
#include "platform/base/byte_io.h"
#include "sound_fixtures.h"
#include "tests/support/address_space_cap.h"

namespace {

using sound::SoundData;
using Bytes = std::vector<std::uint8_t>;

// Adds the characters without a terminating zero, so a four-letter tag takes four bytes.
void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The declared size is separate from the body so that a test can claim more than it stores. The
// zero pad byte is added for an odd body with an honest size: 101 bytes give 4 + 4 + 101 + 1 =
// 110. With a false size nothing follows the body.
Bytes chunk(std::string_view tag, const Bytes& body, std::uint32_t declaredBytes) {
    Bytes out;
    append(out, tag);
    byteio::ByteWriter(out).u32(declaredBytes);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1 && body.size() == declaredBytes) {
        out.push_back(0);
    }
    return out;
}

Bytes chunk(std::string_view tag, const Bytes& body) { return chunk(tag, body, static_cast<std::uint32_t>(body.size())); }

// The fields make 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes in wave order. Extra zero bytes lengthen the
// chunk, which a reader has to accept.
Bytes formatBody(const audio::WaveFormat& f, std::size_t extraBytes = 0) {
    Bytes out;
    byteio::ByteWriter w(out);
    w.u16(f.formatTag);
    w.u16(f.channels);
    w.u32(f.samplesPerSec);
    w.u32(f.avgBytesPerSec);
    w.u16(f.blockAlign);
    w.u16(f.bitsPerSample);
    out.resize(out.size() + extraBytes, 0);
    return out;
}

// The RIFF size counts the WAVE tag and all the chunks, and an odd total gets its own pad byte.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    append(body, "WAVE");
    for (const auto& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    return chunk("RIFF", body);
}

// 101 bytes, an odd size, so that padding comes into play. The stereo sound has 60 x 4 = 240 bytes
// and needs none.
const SoundData kMono8 = soundtest::sine(1, 8, 101);
const SoundData kStereo16 = soundtest::sine(2, 16, 60);

TEST(WaveFile, WrittenFilesReadBackAsTheyWere) {
    for (const SoundData* s : {&kMono8, &kStereo16}) {
        const Bytes file = sound::encodeWave(*s);
        // 44 is the 12-byte RIFF header, the 8 + 16 bytes of the format chunk and the 8-byte data
        // header. The mono file comes to 44 + 101 + 1 = 146.
        EXPECT_EQ(file.size(), 44 + s->samples.size() + s->samples.size() % 2);
        SoundData back;
        ASSERT_EQ(sound::decodeWave(file, back), S_OK);
        EXPECT_EQ(back.format, s->format);
        EXPECT_EQ(back.samples, s->samples);
    }
}

TEST(WaveFile, ChunksBeforeDataAreWalkedPast) {
    Bytes list;
    append(list, "INFOISFT");
    byteio::ByteWriter(list).u32(5);
    append(list, "tool");
    list.push_back(0);  // odd-sized: the chunk gets a pad byte
    // The LIST body has 17 bytes, so a reader that forgets the pad byte would look for the next
    // chunk one byte too early. The format chunk has 18 bytes instead of 16.
    const Bytes file = riff({chunk("fmt ", formatBody(kMono8.format, 2)), chunk("LIST", list), chunk("fact", {1, 0, 0, 0}),
                             chunk("data", kMono8.samples)});
    SoundData back;
    ASSERT_EQ(sound::decodeWave(file, back), S_OK);
    EXPECT_EQ(back.format, kMono8.format);
    EXPECT_EQ(back.samples, kMono8.samples);
}

TEST(WaveFile, DataChunkLongerThanTheFileIsCutToWhatIsThere) {
    // Claims 1000000 bytes and holds 240.
    Bytes file = riff({chunk("fmt ", formatBody(kStereo16.format)), chunk("data", kStereo16.samples, 1000000)});
    SoundData back;
    ASSERT_EQ(sound::decodeWave(file, back), S_OK);
    EXPECT_EQ(back.samples, kStereo16.samples);

    // 233 bytes remain, which is not a multiple of the 4-byte frame; the partial frame at the end
    // is kept.
    file.resize(file.size() - 7);
    ASSERT_EQ(sound::decodeWave(file, back), S_OK);
    EXPECT_EQ(back.samples, Bytes(kStereo16.samples.begin(), kStereo16.samples.end() - 7));
}

struct BadFile {
    const char* name;
    Bytes bytes;
    Status expected;
};

// Changes the bit count alone; the block size and byte rate stay those of the original format.
audio::WaveFormat withBits(audio::WaveFormat f, std::uint16_t bits) {
    f.bitsPerSample = bits;
    return f;
}

// Broken structure is expected to give E_FAIL, and a well-formed file with an unsupported sample
// size DSERR_BADFORMAT. Cutting at 11 leaves the 12-byte header one byte short, and cutting at 30
// leaves 10 of the 16 format bytes.
std::vector<BadFile> badWaveFiles() {
    const Bytes fmt = chunk("fmt ", formatBody(kMono8.format));
    const Bytes data = chunk("data", kMono8.samples);
    const Bytes good = riff({fmt, data});
    Bytes notWave = good;
    // Bytes 8 to 11 hold the form type, after the RIFF tag and the size.
    std::copy_n("AVI ", 4, notWave.begin() + 8);
    Bytes shortFormat = formatBody(kMono8.format);
    shortFormat.resize(14);
    return {
        {"empty", {}, E_FAIL},
        {"riff_header_cut", Bytes(good.begin(), good.begin() + 11), E_FAIL},
        {"not_wave", notWave, E_FAIL},
        {"no_data_chunk", riff({fmt}), E_FAIL},
        {"no_format_chunk", riff({data}), E_FAIL},
        {"format_chunk_too_short", riff({chunk("fmt ", shortFormat), data}), E_FAIL},
        {"format_cut_by_end_of_file", Bytes(good.begin(), good.begin() + 30), E_FAIL},
        {"empty_data", riff({fmt, chunk("data", {})}), E_FAIL},
        {"24_bit", riff({chunk("fmt ", formatBody(withBits(kMono8.format, 24))), data}), DSERR_BADFORMAT},
        {"chunk_size_wraps", riff({chunk("JUNK", {}, 0xFFFFFFFFu), fmt, data}), E_FAIL},
    };
}

class BadWaveFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadWaveFile, IsRefusedAndLeavesTheOutputAlone) {
    // Filled beforehand, so that a decoder that clears or partly writes the samples before failing
    // is caught.
    SoundData out = kStereo16;
    EXPECT_EQ(sound::decodeWave(GetParam().bytes, out), GetParam().expected);
    EXPECT_EQ(out.samples, kStereo16.samples);
}

INSTANTIATE_TEST_SUITE_P(Files, BadWaveFile, ::testing::ValuesIn(badWaveFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Being its own inverse lets one function serve both writing and reading. All 256 values are
// tried, and at most 31 of them may map to themselves.
TEST(QxwFile, TransformIsItsOwnInverseAndChangesTheBytes) {
    int unchanged = 0;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(sound::qxwTransformByte(sound::qxwTransformByte(byte)), byte);
        unchanged += sound::qxwTransformByte(byte) == byte ? 1 : 0;
    }
    EXPECT_LT(unchanged, 32);
}

// The bit count and block size come before the byte rate, unlike in a wave file. The fields add up
// to 20 bytes, so the samples start at file[20], and the byte rate is 22050 x 4 = 88200.
TEST(QxwFile, RoundTripKeepsFormatAndSamplesAndStoresTheFieldsInItsOwnOrder) {
    const Bytes file = sound::encodeQxw(kStereo16);
    ASSERT_EQ(file.size(), sound::kQxwHeaderBytes + kStereo16.samples.size());
    byteio::ByteReader header(file);
    EXPECT_EQ(header.u16(), 1);
    EXPECT_EQ(header.u16(), 2);
    EXPECT_EQ(header.u32(), 22050u);
    EXPECT_EQ(header.u16(), 16);
    EXPECT_EQ(header.u16(), 4);
    EXPECT_EQ(header.u32(), 88200u);
    EXPECT_EQ(header.u32(), kStereo16.samples.size());
    EXPECT_EQ(file[20], sound::qxwTransformByte(kStereo16.samples[0]));

    SoundData back;
    ASSERT_EQ(sound::decodeQxw(file, back), S_OK);
    EXPECT_EQ(back.format, kStereo16.format);
    EXPECT_EQ(back.samples, kStereo16.samples);
}

// Taking away 10 bytes leaves 91 samples, and the decoder returns those although the header still
// says 101. 19 bytes cut the header itself, and 20 hold a whole header with no sample.
TEST(QxwFile, ShortOrHostileFilesAreCutOrRefused) {
    Bytes file = sound::encodeQxw(kMono8);
    file.resize(file.size() - 10);
    SoundData back;
    ASSERT_EQ(sound::decodeQxw(file, back), S_OK);
    EXPECT_EQ(back.samples, Bytes(kMono8.samples.begin(), kMono8.samples.end() - 10));

    SoundData untouched = kStereo16;
    EXPECT_EQ(sound::decodeQxw(Bytes(file.begin(), file.begin() + 19), untouched), E_FAIL);
    EXPECT_EQ(sound::decodeQxw(Bytes(file.begin(), file.begin() + 20), untouched), E_FAIL) << "no samples";
    Bytes threeChannels = file;
    // Byte 2 is the low byte of the channel count.
    threeChannels[2] = 3;
    EXPECT_EQ(sound::decodeQxw(threeChannels, untouched), DSERR_BADFORMAT);
    EXPECT_EQ(untouched.samples, kStereo16.samples);
}

// Sizes claiming 4 GiB of samples in files of a few hundred bytes give what the files
// hold, far inside the fixture's address-space cap.
TEST(SoundFiles, HugeDataSizesTakeOnlyWhatTheFileHolds) {
    Bytes wave = riff({chunk("fmt ", formatBody(kMono8.format)), chunk("data", kMono8.samples, 0xFFFFFFF0u)});
    Bytes qxw = sound::encodeQxw(kMono8);
    // Bytes 16 to 19 are the sample size field of the header, which now reads 0xFFFFFFFF.
    for (std::size_t i = 16; i < 20; ++i) qxw[i] = 0xFF;
    for (const auto decode : {&sound::decodeWave, &sound::decodeQxw}) {
        const Bytes& file = decode == &sound::decodeWave ? wave : qxw;
        EXPECT_TRUE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [&] {
            // The size comparison comes before std::equal, which reads 101 bytes from back however
            // many it holds.
            SoundData back;
            // The wave file's last byte pads its RIFF chunk and is taken as a sample.
            return decode(file, back) == S_OK && back.samples.size() >= kMono8.samples.size() &&
                   back.samples.size() < file.size() &&
                   std::equal(kMono8.samples.begin(), kMono8.samples.end(), back.samples.begin());
        }));
    }
}

struct NameCase {
    const char* name;
    const char* fileName;
    bool qxw;
};

class ReaderChoice : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReaderChoice, FollowsTheExtensionAfterTheLastDotOfTheFileName) {
    EXPECT_EQ(sound::isQxwName(GetParam().fileName), GetParam().qxw);
}

// Case does not matter, the extension must match in full, and both kinds of slash end a folder
// name. In old.qxw/loop the dot belongs to the folder, so the file has no extension.
INSTANTIATE_TEST_SUITE_P(Names, ReaderChoice,
                         ::testing::Values(NameCase{"lower", "interface.qxw", true},
                                           NameCase{"upper", "loop.QXW", true},
                                           NameCase{"mixed_in_folder", "music\\song.QxW", true},
                                           NameCase{"two_dots", "a.b.qxw", true},
                                           NameCase{"longer_extension", "loop.qxw2", false},
                                           NameCase{"wave", "button.wav", false},
                                           NameCase{"dot_in_folder_only", "old.qxw/loop", false},
                                           NameCase{"no_extension", "qxw", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFile, ChoosesTheReaderByName) {
    const Bytes qxw = sound::encodeQxw(kMono8);
    SoundData out;
    EXPECT_EQ(sound::decodeSoundFile("x.Qxw", qxw, out), S_OK);
    EXPECT_EQ(out.samples, kMono8.samples);
    // The name alone picks the reader: qxw bytes under a wav name go to the wave reader, which
    // finds no RIFF header.
    EXPECT_EQ(sound::decodeSoundFile("x.wav", qxw, out), E_FAIL);
    EXPECT_EQ(sound::decodeSoundFile("x.wav", sound::encodeWave(kStereo16), out), S_OK);
    EXPECT_EQ(out.samples, kStereo16.samples);
}

}  // namespace
