// Character::update for 30 characters of 60 bones with a crossfade and a blended clip running, per
// frame, beside sampling the same channels alone: the floor any pose update pays.
#include "bench/side_by_side.h"
#include "tests/Game/Characters/character_rig.h"

#include <cmath>

namespace {

using namespace TestSupport;

constexpr int kCharacters = 30;
constexpr int kBones = 60;

// A clip keying every bone 30 times a second with a swinging rotation.
Assets::IfpClip swinging(const char* name, float duration, float phase) {
    std::vector<Assets::IfpChannel> channels;
    for (int b = 1; b <= kBones; ++b) {
        std::vector<Assets::IfpKey> keys;
        for (float t = 0; t <= duration; t += 1.0f / 30) {
            const float a = 0.3f * std::sin(t * 6 + b * 0.1f + phase);
            keys.push_back(key(t, {0, 0.1f, 0.02f * a}, {std::sin(a / 2), 0, 0, std::cos(a / 2)}));
        }
        channels.push_back(channel(int16_t(b), std::move(keys)));
    }
    return clip(name, duration, std::move(channels));
}

struct Crowd {
    std::shared_ptr<Assets::IfpFile> file =
        animationFile({swinging("Walk", 1.2f, 0), swinging("Run", 0.8f, 1), swinging("Lean", 2.0f, 2)});
    std::vector<std::unique_ptr<Game::Character>> characters;

    Crowd() {
        for (int i = 0; i < kCharacters; ++i) {
            characters.push_back(makeChain(kBones));
            Game::Character& c = *characters.back();
            c.addAnimations(file);
            c.playAnimation("Walk", true, 1.0f);
            c.crossfadeTo("Run", 1e9f, true, 1.0f, false); // the fade runs for the whole benchmark
            c.setBlendAnimation("Lean", 0.5f);
            c.update(0.1f);
        }
    }
};

void BM_CharacterUpdate(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        for (auto& c : crowd.characters)
            c->update(1.0f / 60);
        benchmark::DoNotOptimize(crowd.characters[0]->skinPose->bones[kBones - 1]);
    }
}

// The same three channels per bone and character (main, fade source, blend), only sampled.
void BM_SampleChannelsOnly(benchmark::State& state) {
    Crowd crowd;
    float time = 0;
    for (auto _ : state) {
        time += 1.0f / 60;
        float sum = 0;
        for (auto& c : crowd.characters)
            for (const Game::Character::AnimSlot* slot : {&c->main, &c->fadeSource, &c->blend})
                for (const Assets::IfpChannel* channel : slot->channels) {
                    Assets::IfpRotation q;
                    Math::Vector3 t;
                    channel->sample(std::fmod(time, slot->duration), q, t);
                    sum += q[0] + t.y;
                }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_CharacterUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleChannelsOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_CharacterUpdate", "BM_SampleChannelsOnly"}});
}
