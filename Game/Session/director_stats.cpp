/*
 * Tracks one level's director tallies and decides which milestone line to speak. `init` draws the
 * milestones for the scene from the shared generator in a fixed order, so the same seed reproduces
 * the same set. It then removes the milestones that the saved tallies have already reached. Each
 * frame, `update` advances the alert and safe-zone episodes, checks the rows X, H, S, KT in that
 * order, and returns at most one line. `countExecution` must run before `countKill` for the same
 * death, so that the execution's milestone can absorb the matching kill milestone.
 */
#include "Game/Session/director_stats.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// Slots of the reported flags: milestones 1, 2, 3 of X, H and KT use 1, 4 and 5; S uses 1 to 5.
constexpr std::array<int, 3> kTripleSlots{1, 4, 5};

// Director lines by row and scene band (0-4, 5-8, 9-12); -1 where a band has no line.
constexpr int32_t kLines[4][3][5] = {
    {{1, 2, 3, -1, -1}, {4, 5, 6, -1, -1}, {7, 8, 9, -1, -1}},
    {{10, 11, 12, -1, -1}, {13, 14, 15, -1, -1}, {16, 17, 18, -1, -1}},
    {{19, 20, 21, 22, 23}, {24, -1, -1, 25, 26}, {27, -1, -1, 28, 29}},
    {{30, 31, 32, -1, -1}, {33, 34, 35, -1, -1}, {36, 37, 38, -1, -1}},
};

// A milestone share of the hunters, cut to what a signed byte holds: past 127 hunters the share
// would wrap into the "none" and "after a high execution" markers.
int8_t shareOfHunters(double fraction, int32_t hunters) {
    // A fraction of 0.15 with 20 hunters truncates to 3.
    const double value = std::trunc(fraction * hunters);
    return static_cast<int8_t>(std::clamp(value, -128.0, 127.0));
}

int8_t small(int32_t value) {
    return static_cast<int8_t>(std::clamp(value, -128, 127));
}

// The first milestone equal to `tally` becomes -1.
template <size_t N> void dropFirstEqual(std::array<int8_t, N>& milestones, int32_t tally) {
    for (int8_t& milestone : milestones)
        if (milestone == tally) {
            milestone = DirectorStats::kNone;
            return;
        }
}

bool between(int32_t value, int32_t lo, int32_t hi) {
    return value >= lo && value <= hi;
}

} // namespace

float directorFraction(std::mt19937& generator) {
    // The top 11 bits span 0 to 2047, so both 0 and 1 can come out.
    return static_cast<float>(generator() >> 21) / 2047.0f;
}

int32_t directorRandom(std::mt19937& generator, int32_t lo, int32_t hi) {
    if (lo == hi)
        return lo;
    // Lemire-style rejection: the high 32 bits of output * n are uniform over [0, n) once low
    // products below (2^32 - n) mod n are redrawn.
    const uint32_t n = static_cast<uint32_t>(hi - lo) * 255u;
    const uint32_t threshold = static_cast<uint32_t>(-n) % n; // (2^32 - n) mod n
    uint64_t product = static_cast<uint64_t>(generator()) * n;
    while (static_cast<uint32_t>(product) < threshold)
        product = static_cast<uint64_t>(generator()) * n;
    const uint32_t k = static_cast<uint32_t>(product >> 32);
    // Since k/255 can never end in exactly .5 (255 is odd), there are no ties. For lo 4 and hi 6,
    // n is 510: k = 382 gives 5.498 and rounds to 5, while k = 383 gives 5.502 and rounds to 6.
    const double v = lo + k / 255.0;
    const double whole = std::floor(v);
    return static_cast<int32_t>(whole) + (v - whole > 0.5 ? 1 : 0);
}

void DirectorStats::init(int32_t a, int32_t hunters, std::mt19937& generator,
                         const std::array<int32_t, 4>& saved) {
    scene = a;
    executions = saved[0];
    safeStays = saved[1];
    alerts = saved[2];
    kills = saved[3];
    reported = {};
    executionMilestonePending = false;
    clock = 0.0f;
    alertActive = false;
    inSafeZone = false;
    stayRunning = false;
    stayStart = 0.0f;
    sDelay = -1.0f;
    calmUntil = -1.0f;

    // A negative scene clears every milestone and draws nothing.
    if (a < 0) {
        xMilestones.fill(kNone);
        ktMilestones.fill(kNone);
        hMilestones.fill(kNone);
        sMilestones.fill(kNone);
        return;
    }
    const bool listed = between(a, 12, 19) || a == 23; // scenes without milestones; 20 on keep theirs

    if (a == 0) {
        xMilestones = {2, 3, small(directorRandom(generator, 4, 6))};
        const int8_t kt2 = small(directorRandom(generator, 2, 3));
        ktMilestones = {1, kt2, small(directorRandom(generator, 4, 6))};
    } else if (between(a, 1, 11)) {
        // Each share is drawn in its own statement, so the draw order is fixed. Scenes 5 to 11 get
        // kAfterHighExecution as their third X milestone instead of a drawn share.
        const auto draw = [&](bool third) -> std::array<int8_t, 3> {
            const int8_t first = shareOfHunters(directorFraction(generator) * 0.1 + 0.1, hunters);
            const int8_t second = shareOfHunters(directorFraction(generator) * 0.3 + 0.2, hunters);
            if (!third)
                return {first, second, kAfterHighExecution};
            return {first, second, shareOfHunters(directorFraction(generator) * 0.5 + 0.5, hunters)};
        };
        xMilestones = draw(a <= 4);
        ktMilestones = draw(true);
    } else if (listed) {
        xMilestones.fill(kNone);
        ktMilestones.fill(kNone);
    }

    // What the saved tallies already reached is used.
    if (xMilestones[0] == saved[0])
        xMilestones[0] = kNone;
    else if (xMilestones[1] == saved[0])
        xMilestones[1] = kNone;
    else if (xMilestones[2] == kAfterHighExecution && xMilestones[1] >= 0 && xMilestones[1] < saved[0]) {
        if (highExecution)
            xMilestones[2] = kNone;
    } else if (xMilestones[2] == saved[0]) {
        xMilestones[2] = kNone;
    }
    dropFirstEqual(ktMilestones, saved[3]);

    if (between(a, 3, 11)) {
        // Braced lists evaluate left to right, so the three H draws, and the S draws that follow,
        // consume the generator in the order written.
        hMilestones = {small(directorRandom(generator, 4, 6)), small(directorRandom(generator, 8, 12)),
                       small(directorRandom(generator, 14, 20))};
        const int8_t s1 = small(directorRandom(generator, 3, 6));
        const int8_t s4 = small(directorRandom(generator, 10, 12));
        sMilestones = {s1, kNone, kNone, s4, small(directorRandom(generator, 15, 20))};
    } else if (a == 0 || a == 1 || a == 2) {
        hMilestones.fill(kNone);
        const std::array<std::array<int32_t, 2>, 5> ranges =
            a == 0 ? std::array<std::array<int32_t, 2>, 5>{{{1, 2}, {3, 4}, {5, 6}, {7, 9}, {10, 14}}}
                   : std::array<std::array<int32_t, 2>, 5>{{{2, 3}, {4, 5}, {6, 7}, {8, 10}, {12, 14}}};
        for (size_t i = 0; i < ranges.size(); ++i)
            sMilestones[i] = small(directorRandom(generator, ranges[i][0], ranges[i][1]));
    } else if (listed) {
        hMilestones.fill(kNone);
        sMilestones.fill(kNone);
    }

    // As in `update`, once a saved X or KT tally has passed the second or third milestone, the H
    // milestone at that position is dropped.
    if (a >= 3) {
        if (saved[0] > xMilestones[1] || saved[3] > ktMilestones[1])
            hMilestones[1] = kNone;
        if (saved[0] > xMilestones[2] || saved[3] > ktMilestones[2])
            hMilestones[2] = kNone;
    }
    dropFirstEqual(hMilestones, saved[1]);
    dropFirstEqual(sMilestones, saved[2]);
}

int32_t DirectorStats::lineFor(Row row, int index) const {
    if (scene < 0 || scene > 12 || index < 0 || index >= (row == RowS ? 5 : 3))
        return -1;
    const int band = scene <= 4 ? 0 : (scene <= 8 ? 1 : 2);
    return kLines[row][band][index];
}

int32_t DirectorStats::update(const Input& input) {
    clock += input.dt;

    // Alert episodes: one that starts within 10 s of the last one's end is the same episode.
    if (input.alerted && !alertActive) {
        if (calmUntil < 0.0f || clock >= calmUntil)
            ++alerts;
        calmUntil = -1.0f;
        alertActive = true;
    } else if (!input.alerted && alertActive) {
        alertActive = false;
        calmUntil = clock + 10.0f;
    }

    // Safe-zone stays: an alert or leaving the zone ends one; six whole seconds count.
    const auto endStay = [this] {
        if (!stayRunning)
            return;
        stayRunning = false;
        // A stay of 5.9 s floors to 5 and is not counted; a stay of 6.0 s counts. A stay only
        // starts when the player enters the zone, so one that an alert ends inside the zone does
        // not restart until the player leaves and re-enters.
        if (std::floor(clock - stayStart) > 5.0f)
            ++safeStays;
    };
    if (input.alerted) {
        endStay();
    } else if (input.inSafeZone && !inSafeZone) {
        if (!stayRunning) {
            stayRunning = true;
            stayStart = clock;
        }
    } else if (!input.inSafeZone && inSafeZone) {
        endStay();
    }
    inSafeZone = input.inSafeZone;

    // Outside scenes 0 to 12, the tallies still advance but no line is ever chosen.
    if (scene < 0 || scene > 12)
        return -1;

    bool emitted = input.speechBusy;
    int32_t result = -1;
    // Only the first line of the frame is kept. Setting `emitted` stops later rows from speaking
    // in this frame, but their milestones are still marked as reported.
    const auto speak = [&](Row row, int index) {
        if (result < 0)
            result = lineFor(row, index);
        emitted = true;
    };

    // X: the third milestone may wait for an execution above level 3.
    int x = -1;
    if (xMilestones[0] == executions)
        x = 0;
    else if (xMilestones[1] == executions)
        x = 1;
    else if (xMilestones[2] == kAfterHighExecution) {
        if (xMilestones[1] >= 0 && executions > xMilestones[1] && highExecution) {
            xMilestones[2] = kNone;
            x = 2;
        }
    } else if (xMilestones[2] >= 0 && executions == xMilestones[2]) {
        x = 2;
    }
    // During a cut-scene, X is not marked, so it is tried again on the next frame. H, S and KT are
    // marked, and so they are used up silently.
    if (x >= 0 && !reported[RowX][kTripleSlots[x]] && !input.cutscene) {
        reported[RowX][kTripleSlots[x]] = true;
        if (!emitted)
            speak(RowX, x);
    }

    // H: from scene 3 on, stays beyond a passed execution or kill milestone are not remarked on.
    if (scene >= 3) {
        if (executions > xMilestones[1] || kills > ktMilestones[1])
            hMilestones[1] = kNone;
        if (executions > xMilestones[2] || kills > ktMilestones[2])
            hMilestones[2] = kNone;
    }
    const auto firstOpen = [&](Row row, const auto& milestones, int32_t tally, bool triple) {
        for (size_t i = 0; i < milestones.size(); ++i) {
            const int slot = triple ? kTripleSlots[i] : static_cast<int>(i) + 1;
            if (milestones[i] == tally && !reported[row][slot])
                return static_cast<int>(i);
        }
        return -1;
    };
    const auto slotOf = [](Row row, int index) { return row == RowS ? index + 1 : kTripleSlots[index]; };

    if (const int h = firstOpen(RowH, hMilestones, safeStays, true); h >= 0) {
        reported[RowH][slotOf(RowH, h)] = true;
        if (!input.cutscene && !emitted)
            speak(RowH, h);
    }

    // S: the line waits 3 s and needs a hunter alerted at that moment.
    if (const int s = firstOpen(RowS, sMilestones, alerts, false); s >= 0) {
        // The 3 s timer starts on the first frame a milestone is open. When it fires, the
        // milestone is marked even if the line is then skipped.
        if (sDelay == -1.0f) {
            sDelay = clock + 3.0f;
        } else if (clock >= sDelay) {
            sDelay = -1.0f;
            reported[RowS][slotOf(RowS, s)] = true;
            if (!input.cutscene && !emitted && input.alerted && !(scene == 0 && input.inArena))
                speak(RowS, s);
        }
    }

    if (const int k = firstOpen(RowKT, ktMilestones, kills, true); k >= 0) {
        reported[RowKT][slotOf(RowKT, k)] = true;
        if (!input.cutscene && !emitted)
            speak(RowKT, k);
    }
    return result;
}

void DirectorStats::countExecution(int32_t level) {
    ++executions;
    // The flag holds only until the next `countKill`, which always clears it.
    executionMilestonePending =
        std::find(xMilestones.begin(), xMilestones.end(), executions) != xMilestones.end();
    if (level > 3)
        highExecution = true;
}

void DirectorStats::countKill() {
    ++kills;
    if (executionMilestonePending)
        dropFirstEqual(ktMilestones, kills); // the execution's line speaks for the kill it also was
    executionMilestonePending = false;
}

} // namespace Game
