// The audio engine's per-call costs against bare OpenAL doing the same work, and the stream's sample
// conversion against a plain clamp loop, each pair timed in the same run; the counters print the
// ratio. On a machine without sound, run it with ALSOFT_DRIVERS=null (OpenAL's null backend).
#include "Audio/audio_engine.h"
#include "Audio/pcm16.h"
#include "tests/support/tone_request.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

Audio::AudioEngine& openEngine() {
    static Audio::AudioEngine engine;
    if (!engine.isOpen())
        engine.init();
    return engine;
}

void reportPair(benchmark::State& state, const char* referenceName, double ours, double reference) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["us_per_call"] = ours / iterations;
    state.counters[referenceName] = reference / iterations;
    state.counters["ratio"] = reference > 0.0 ? ours / reference : 0.0;
}

// `play` of one second of 16-bit stereo at 44.1 kHz (a new OpenAL buffer each time) against the bare
// OpenAL calls that any player needs for it: a buffer filled and attached, the source started.
void BM_PlayOneSecondStereo(benchmark::State& state) {
    Audio::AudioEngine& engine = openEngine();
    if (!engine.isOpen()) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    const std::vector<int16_t> pcm = TestSupport::sineTone16(44100, 2, 0.01f, 8000.0f);
    const Audio::SoundRequest request = TestSupport::toneRequest(pcm, 2, 44100, 1.0f);
    ALuint source = 0, buffer = 0;
    alGenSources(1, &source);
    double ours = 0.0, reference = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        const int32_t voice = engine.play(request);
        ours += microseconds(Clock::now() - start);
        engine.stopVoice(static_cast<uint32_t>(voice)); // so the next request finds an idle voice

        start = Clock::now();
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        if (buffer)
            alDeleteBuffers(1, &buffer);
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 44100);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        reference += microseconds(Clock::now() - start);
    }
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    engine.stopAll();
    reportPair(state, "bare_openal_us", ours, reference);
}
BENCHMARK(BM_PlayOneSecondStereo);

// `queueStream` of a 1,024-frame stereo block against converting with the plain loop and queueing
// the buffer by hand. Both streams are reopened every 256 blocks (untimed), as the null backend
// plays far slower than blocks arrive here.
void BM_QueueStreamBlock(benchmark::State& state) {
    Audio::AudioEngine& engine = openEngine();
    if (!engine.isOpen()) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    constexpr size_t kFrames = 1024;
    std::vector<float> block(kFrames * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.8f * static_cast<float>((i * 37) % 200) / 100.0f - 0.8f;
    std::vector<int16_t> pcm(block.size());
    std::vector<ALuint> referenceBuffers;
    ALuint source = 0;
    auto reopen = [&] {
        engine.openStream(2, 44100, 1.0f);
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        alDeleteBuffers(static_cast<ALsizei>(referenceBuffers.size()), referenceBuffers.data());
        referenceBuffers.clear();
        alGenSources(1, &source);
    };
    reopen();
    engine.queueStream(block.data(), kFrames); // the first block sizes the conversion storage
    double ours = 0.0, reference = 0.0;
    uint64_t allocations = 0, blocks = 0;
    for (auto _ : state) {
        if (++blocks % 256 == 0) {
            state.PauseTiming();
            reopen();
            state.ResumeTiming();
        }
        const int16_t* pcmBefore = engine.streamPcm.data();
        const uint32_t* listBefore = engine.streamBuffers.data();
        auto start = Clock::now();
        engine.queueStream(block.data(), kFrames);
        ours += microseconds(Clock::now() - start);
        allocations += (engine.streamPcm.data() != pcmBefore) + (engine.streamBuffers.data() != listBefore);

        start = Clock::now();
        for (size_t i = 0; i < block.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 44100);
        alSourceQueueBuffers(source, 1, &buffer);
        referenceBuffers.push_back(buffer);
        ALint playing = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &playing);
        if (playing != AL_PLAYING)
            alSourcePlay(source);
        reference += microseconds(Clock::now() - start);
    }
    engine.closeStream();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(static_cast<ALsizei>(referenceBuffers.size()), referenceBuffers.data());
    reportPair(state, "by_hand_us", ours, reference);
    // Times the engine's scratch or buffer list moved to new storage, per block after the first (the
    // buffer list may grow until it holds what is queued between two reopenings).
    state.counters["reallocations_per_block"] =
        static_cast<double>(allocations) / static_cast<double>(blocks);
}
BENCHMARK(BM_QueueStreamBlock);

// The stream's conversion alone, in samples per second, against the plain clamp loop.
void BM_ConvertSamples(benchmark::State& state) {
    std::vector<float> samples(1 << 16);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 2.4f * static_cast<float>((i * 7919) % 1000) / 1000.0f - 1.2f;
    std::vector<int16_t> out(samples.size());
    double ours = 0.0, reference = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        Audio::floatToPcm16(samples.data(), samples.size(), 0.9f, out.data());
        benchmark::DoNotOptimize(out.data());
        ours += microseconds(Clock::now() - start);

        start = Clock::now();
        for (size_t i = 0; i < samples.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(samples[i] * 0.9f, -1.0f, 1.0f) * 32767.0f);
        benchmark::DoNotOptimize(out.data());
        reference += microseconds(Clock::now() - start);
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(samples.size());
    state.counters["samples_per_second"] = ours > 0.0 ? count / (ours * 1e-6) : 0.0;
    state.counters["plain_loop_samples_per_second"] = reference > 0.0 ? count / (reference * 1e-6) : 0.0;
    state.counters["ratio"] = reference > 0.0 ? ours / reference : 0.0;
}
BENCHMARK(BM_ConvertSamples);

} // namespace
