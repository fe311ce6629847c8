// The level music's load and the session's sound-effect play.
// - MusicLoad_60s: `MusicPlayer::load` of a 60 s twelve-channel music file (read, decode, split into
//   the stems), beside `decodeImaAdpcm` of the same bytes already in memory (budget: 1.25 times).
// - PlayBankSample_500ms: the session's play of a 0.5 s bank sample (name lookup, read, voice), beside
//   `SfxBank::readSample` and `AudioEngine::play` of it alone (budget: 1.1 times).
// Run with ALSOFT_DRIVERS=null: the audio engine opens OpenAL's null device.
#include "Assets/ima_adpcm.h"
#include "Assets/sfx_bank.h"
#include "Audio/audio_engine.h"
#include "Game/Session/session_sfx.h"
#include "Game/Sound/music_player.h"
#include "bench/side_by_side.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

constexpr uint32_t kChannels = 12;
constexpr uint32_t kBlockSize = 512;
constexpr int32_t kRate = 22050;
const char* const kMusicLevel = "asylum";
// The path under the temp root where the level's music is written. musicLoad passes
// MusicPlayer::load only the root and the level name.
const char* const kMusicFile = "audio/PC/MUSIC/ASYLUM/ASYLUM_M.RIB";

// A 60 s music file of random blocks in every channel, written once.
struct MusicRoot {
    TestSupport::TempDir root;
    std::vector<uint8_t> bytes;
    MusicRoot() {
        const size_t unitFrames = Assets::imaAdpcmUnitFrames(kBlockSize);
        // Rounds up, so the units cover at least 60 s, that is 1,323,000 frames at 22,050 Hz.
        const auto units = uint32_t((60u * kRate + unitFrames - 1) / unitFrames);
        // 65,536 / 512 gives 128 blocks per unit in each channel.
        const size_t blocksPerUnit = 65536 / kBlockSize;
        std::vector<std::vector<uint8_t>> channels;
        for (uint32_t k = 0; k < kChannels; ++k)
            channels.push_back(TestSupport::randomImaAdpcmBlocks(blocksPerUnit * units, kBlockSize, 7 + k));
        // The bytes are kept in memory, so decodeMusic decodes exactly what was written without
        // reading the file.
        bytes = TestSupport::writeStreamFile(channels, kBlockSize);
        root.write(kMusicFile, bytes);
    }
};

MusicRoot& musicRoot() {
    static MusicRoot root;
    return root;
}

void musicLoad(benchmark::State& state) {
    MusicRoot& root = musicRoot();
    Game::SessionStart setup;
    setup.level = kMusicLevel;
    std::ostringstream sink;
    // Load messages go to std::cerr. They are redirected into the sink for the loop and restored
    // after it.
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        // A fresh player on each iteration, so every load starts from nothing.
        Game::MusicPlayer music;
        if (!music.load(root.root.str(), setup))
            state.SkipWithError("the music did not load");
        benchmark::DoNotOptimize(music.stems[0].pcm.data());
        sink.str({});
    }
    std::cerr.rdbuf(err);
}

void decodeMusic(benchmark::State& state) {
    MusicRoot& root = musicRoot();
    for (auto _ : state) {
        // Decodes straight from memory: no file read and no splitting into stems.
        Assets::PcmSound pcm = Assets::decodeImaAdpcm(root.bytes, kChannels, kBlockSize, kRate);
        benchmark::DoNotOptimize(pcm.samples.data());
    }
}

// A bank of one 0.5 s tone and an open audio engine.
struct BankAndEngine {
    TestSupport::TempDir folder;
    Assets::SfxBank bank;
    Audio::AudioEngine audio;
    BankAndEngine() {
        std::vector<uint8_t> bytes;
        // kRate / 2 gives 11,025 samples, which is 0.5 s at 22,050 Hz.
        for (int i = 0; i < kRate / 2; ++i) {
            const auto v = int16_t(std::lround(6000.0 * std::sin(2.0 * 3.14159265 * 1500.0 * i / kRate)));
            // Each sample is stored low byte first, so -1 becomes 0xff 0xff.
            bytes.push_back(uint8_t(uint16_t(v) & 0xff));
            bytes.push_back(uint8_t(uint16_t(v) >> 8));
        }
        // A bank with the single entry BENCH_TONE at 22,050 Hz.
        TestSupport::writeSfxBank(folder.path(), {{"BENCH_TONE", bytes, uint32_t(kRate)}});
        bank.load(folder.path().generic_string());
        audio.init();
    }
};

BankAndEngine& bankAndEngine() {
    static BankAndEngine both;
    return both;
}

void playBankSample(benchmark::State& state) {
    BankAndEngine& both = bankAndEngine();
    // Both benchmarks stop here, before their loops, when the bank did not open or no audio device
    // is open.
    if (!both.bank.open || !both.audio.isOpen()) {
        state.SkipWithError("no bank or no audio device");
        return;
    }
    // One cache is shared by every iteration of the loop.
    Game::SfxVariantCache variants;
    Game::SfxPlay play;
    play.priority = 1.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Game::playBankSample(both.audio, &both.bank, variants, false, "BENCH_TONE", play));
}

void readAndPlay(benchmark::State& state) {
    BankAndEngine& both = bankAndEngine();
    if (!both.bank.open || !both.audio.isOpen()) {
        state.SkipWithError("no bank or no audio device");
        return;
    }
    for (auto _ : state) {
        Assets::SfxBank::Sample sample;
        both.bank.readSample("BENCH_TONE", sample);
        Audio::SoundRequest request;
        // The request points into the sample's bytes, which live until the end of the iteration.
        request.data = sample.bytes.data();
        request.size = sample.bytes.size();
        request.sampleRate = int32_t(sample.sampleRate);
        request.priority = 1.0f;
        benchmark::DoNotOptimize(both.audio.play(request));
    }
}

} // namespace

int main(int argc, char** argv) {
    // The benchmarks are registered under these names in main, and runSideBySide pairs them by
    // these same strings.
    benchmark::RegisterBenchmark("MusicLoad_60s", musicLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeImaAdpcm_60s", decodeMusic)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlayBankSample_500ms", playBankSample)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadSampleAndPlay_500ms", readAndPlay)->Unit(benchmark::kMicrosecond);
    return Bench::runSideBySide(
        argc, argv,
        {{"MusicLoad_60s", "DecodeImaAdpcm_60s"}, {"PlayBankSample_500ms", "ReadSampleAndPlay_500ms"}});
}
