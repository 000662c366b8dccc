// The game's sounds, synthesised and encoded as MP3 with LAME.
//
// The background tune is rendered into a ring buffer exactly one loop long:
// note tails that run past the end wrap round to the start, so the last sample
// flows into the first and the loop has no seam. Its length is a whole number
// of MP3 frames, and the LAME info tag carries the encoder delay and padding for
// players that loop gaplessly.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Canvas.h"
#include "Generate.h"
#include "engine/Log.h"

namespace assetgen {

namespace {

constexpr int kRate = 44100;

// Note 69 is 440 Hz and 12 steps double the pitch, so 81 gives 880 Hz and 57 gives 220 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono mixing buffer that the instruments add into. Sums may go well past 1, because finish()
// scales the whole track afterwards. Without ring, samples outside the buffer are dropped, so a
// note that runs too long is cut off.
struct Track {
    std::vector<float> s;
    bool ring = false;  // tails wrap to the start
    explicit Track(size_t n, bool wrap = false) : s(n, 0.f), ring(wrap) {}
    void add(long i, double v) {
        const long n = long(s.size());
        if (ring) {
            // The remainder keeps the sign of i, so a negative position needs n added to land
            // inside. A ring track must not be empty, as n is the divisor.
            i %= n;
            if (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            return;
        }
        s[size_t(i)] += float(v);
    }
};

// Mallet-like pluck: decaying harmonics with a soft attack.
void pluck(Track& t, double start, double note, double dur, double gain, double bright = 1.0) {
    const double f = midiHz(note);
    const long n0 = long(start * kRate), len = long(dur * kRate);
    for (long i = 0; i < len; ++i) {
        const double x = double(i) / kRate;
        // The phase offset k below makes the wave start away from zero, so this 4 ms ramp is what
        // prevents a click at the onset.
        const double att = std::min(1.0, x / 0.004);
        double v = 0;
        // Higher harmonics start weaker and die faster: the first decays at 4.8 per second, the
        // fifth at 13.6. The highest note plucked here is 99, about 2489 Hz, whose fifth harmonic
        // stays near 12.4 kHz, below half the sample rate.
        for (int k = 1; k <= 5; ++k) {
            const double amp = (k == 1 ? 1.0 : bright * 0.5 / (k * k)) * std::exp(-x * (2.6 + 2.2 * k));
            v += amp * std::sin(2 * kPi * f * k * x + k);
        }
        // Fades the last 20 ms, or 882 samples, to zero so that cutting the note at dur is not
        // heard.
        const double tail = std::min(1.0, double(len - i) / (0.02 * kRate));
        t.add(n0 + i, v * att * tail * gain);
    }
}

// Soft sustained chord tone.
void pad(Track& t, double start, double note, double dur, double gain) {
    const double f = midiHz(note);
    const long n0 = long(start * kRate), len = long(dur * kRate);
    for (long i = 0; i < len; ++i) {
        const double x = double(i) / kRate;
        // Rises over 0.25 s and falls over the last 0.35 s, so a note shorter than 0.6 s never
        // reaches its full gain.
        const double env = std::min(1.0, x / 0.25) * std::min(1.0, (dur - x) / 0.35);
        const double trem = 1.0 + 0.12 * std::sin(2 * kPi * 4.5 * x);
        // The upper partials sit slightly off whole multiples, so they drift against the
        // fundamental and the tone keeps moving.
        const double v = std::sin(2 * kPi * f * x) + 0.3 * std::sin(2 * kPi * f * 2.003 * x) +
                         0.12 * std::sin(2 * kPi * f * 3.01 * x);
        t.add(n0 + i, v * env * trem * gain);
    }
}

void kick(Track& t, double start, double gain) {
    const long n0 = long(start * kRate), len = long(0.16 * kRate);
    double phase = 0;
    for (long i = 0; i < len; ++i) {
        const double x = double(i) / kRate;
        // The pitch drops from 140 Hz towards 50 Hz, so the phase is summed sample by sample.
        // Multiplying the current frequency by x would bend the pitch differently.
        phase += 2 * kPi * (50 + 90 * std::exp(-x * 30)) / kRate;
        t.add(n0 + i, std::sin(phase) * std::exp(-x * 22) * gain);
    }
}

void shaker(Track& t, double start, double gain, Rng& rng) {
    const long n0 = long(start * kRate), len = long(0.05 * kRate);
    double prev = 0;
    for (long i = 0; i < len; ++i) {
        const double x = double(i) / kRate;
        const double w = rng.range(-1, 1);
        // Subtracting the previous noise sample removes most of the low end and leaves a thin
        // hiss.
        t.add(n0 + i, (w - prev) * std::exp(-x * 70) * gain);
        prev = w;
    }
}

void noiseSweep(Track& t, double start, double dur, double f0, double f1, double gain, Rng& rng) {
    const long n0 = long(start * kRate), len = long(dur * kRate);
    double lp = 0, bp = 0;
    for (long i = 0; i < len; ++i) {
        const double u = double(i) / len;
        const double f = f0 + (f1 - f0) * u;
        // Coefficient of a state-variable filter that is retuned on each sample. It has to stay
        // small for the filter to remain stable; the highest frequency used here, 4000 Hz, gives
        // about 0.56.
        const double c = 2 * std::sin(kPi * f / kRate);
        const double w = rng.range(-1, 1);
        // The order matters: lp takes the old bp, hp takes the new lp, and bp then takes hp. The
        // 0.5 is the damping, and a lower value would make the band narrower and more ringing.
        lp += c * bp;
        const double hp = w - lp - 0.5 * bp;
        bp += c * hp;
        const double env = std::sin(kPi * u);
        t.add(n0 + i, bp * env * gain);
    }
}

// Scales a mix to its own loudest sample, then rounds it off with tanh. Dividing by tanh(1.2) puts
// the loudest sample exactly at peak, while one at half that level comes out at about 0.64 of it.
// Gains inside a sound are therefore only relative: a louder note lowers the rest. Peak must not
// exceed 1, or the value would not fit a short.
std::vector<short> finish(const std::vector<float>& s, double peak) {
    // The tiny floor keeps a silent track from dividing by zero.
    double m = 1e-9;
    for (float v : s) m = std::max(m, double(std::abs(v)));
    std::vector<short> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double v = std::tanh(s[i] / m * 1.2) / std::tanh(1.2) * peak;
        out[i] = short(std::lround(v * 32767));
    }
    return out;
}

// Encodes mono samples at a constant bit rate and writes the file in one go at the end, so an
// encoder error leaves no partial file behind.
bool encodeMp3(const std::vector<short>& pcm, int kbps, const std::string& path) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, kRate);
    // Set explicitly because LAME may otherwise pick a lower output rate for a low bit rate, which
    // would upset the frame arithmetic of the music loop.
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    std::vector<unsigned char> mp3;
    // LAME's worst case for one chunk is 1.25 times the samples plus 7200 bytes, here 17440, with
    // 4096 to spare.
    std::vector<unsigned char> buf(size_t(1.25 * 8192 + 7200) + 4096);
    const size_t chunk = 8192;
    for (size_t i = 0; i < pcm.size(); i += chunk) {
        const int n = int(std::min(chunk, pcm.size() - i));
        const int got = lame_encode_buffer(gf, &pcm[i], nullptr, n, buf.data(), int(buf.size()));
        // Zero is a normal result, since LAME holds samples back until it has a full frame; only
        // negative values are errors.
        if (got < 0) {
            lame_close(gf);
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    // Pushes out the samples LAME still holds. It has to come before the tag is fetched, because
    // the tag describes the finished stream.
    const int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (got > 0) mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    // The info tag (delay, padding, length) goes into the first frame.
    std::vector<unsigned char> tag(4096);
    const size_t tagLen = lame_get_lametag_frame(gf, tag.data(), tag.size());
    // LAME put a placeholder frame at the start of the stream, so the tag overwrites it in place
    // and nothing shifts.
    if (tagLen > 0 && tagLen <= mp3.size()) std::copy(tag.begin(), tag.begin() + long(tagLen), mp3.begin());
    lame_close(gf);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
    // fclose comes first in the expression so the file is closed even after a short write, and a
    // failed final flush counts as an error too.
    return std::fclose(f) == 0 && ok;
}

// A bright meadow tune: I-vi-IV-V with a mallet melody, soft pads, bass and a
// light beat. 64 beats; one beat is 18 × 1312 samples, so the loop is exactly
// 1312 MP3 frames long (about 112 beats a minute).
std::vector<short> backgroundMusic() {
    const long beat = 18 * 1312;
    const int beats = 64;
    // 23616 samples a beat times 64 is 1511424, which is 1312 frames of 1152 samples, or about 34
    // s.
    Track t(size_t(beat) * beats, true);
    Rng rng(4242);
    const double B = double(beat) / kRate;
    // One root note per bar, paired by index with minor. Root 48 sounds 60, 64 and 67, a C major
    // chord; root 45 is minor and sounds 57, 60 and 64.
    const int chords[16] = {48, 45, 41, 43, 48, 45, 50, 43, 41, 43, 40, 45, 41, 43, 48, 48};
    const bool minor[16] = {false, true, false, false, false, true, true, false,
                            false, false, true, true, false, false, false, false};
    // One row per bar in half-beat steps, with -1 as a rest. Bars with an odd index must not start
    // with a rest, because the twinkle below adds 12 to their first entry without checking it.
    const int mel[16][8] = {
        {76, -1, 79, 76, 74, 72, -1, 74}, {72, -1, 76, 72, 69, -1, 67, 69}, {69, 72, 77, 76, 74, -1, 72, -1},
        {71, 74, 79, -1, 77, 74, 71, 74}, {76, -1, 79, 76, 74, 72, -1, 76}, {72, 76, 81, 79, 76, -1, 72, -1},
        {74, -1, 77, 81, 79, 77, 74, -1}, {71, -1, 74, 79, 77, -1, 74, 71}, {81, -1, 79, 77, 76, -1, 77, 79},
        {79, -1, 77, 74, 71, -1, 74, -1}, {76, 79, 83, -1, 81, 79, 76, -1}, {76, -1, 72, -1, 69, 72, 76, 81},
        {77, -1, 76, 74, 72, -1, 74, 77}, {79, -1, 77, 74, 71, 74, 79, -1}, {76, 79, 84, -1, 83, 79, 76, -1},
        {72, -1, 74, 76, 79, -1, 74, 71}};
    for (int bar = 0; bar < 16; ++bar) {
        const double b0 = bar * 4 * B;
        const int root = chords[bar];
        const int third = minor[bar] ? 3 : 4;
        // Each chord sounds 0.3 s into the next bar, so its fade overlaps the next chord's rise.
        // The last bar's overlap wraps into the first.
        for (int n : {root + 12, root + 12 + third, root + 19}) pad(t, b0, n, 4 * B + 0.3, 0.05);
        // Bass on beats 1 and 3, a passing note on 4.
        pluck(t, b0, root - 12, 1.6 * B, 0.34, 0.4);
        pluck(t, b0 + 2 * B, root - 12 + 7, 1.6 * B, 0.28, 0.4);
        pluck(t, b0 + 3.5 * B, root - 12 + 12, 0.5 * B, 0.18, 0.4);
        for (int e = 0; e < 8; ++e) {
            const int note = mel[bar][e];
            // A note rings for 0.9 s while a step lasts about 0.27 s, so melody notes overlap.
            // Steps on the beat are slightly louder.
            if (note > 0) pluck(t, b0 + e * B / 2, note, 0.9, 0.22 + (e % 2 == 0 ? 0.04 : 0.0));
            // Falls a quarter beat after the melody step, between the notes. The generator is
            // shared across the tune, so adding or moving a shaker changes the noise of those
            // after it.
            shaker(t, b0 + e * B / 2 + B / 4, e % 2 ? 0.05 : 0.035, rng);
        }
        kick(t, b0, 0.38);
        kick(t, b0 + 2 * B, 0.3);
        // Twinkle an octave up on every other bar.
        if (bar % 2 == 1) pluck(t, b0 + 3.5 * B, mel[bar][0] + 12, 0.6, 0.06, 1.4);
    }
    return finish(t.s, 0.72);
}

std::vector<short> selectSound() {
    Track t(size_t(0.16 * kRate));
    for (long i = 0; i < long(t.s.size()); ++i) {
        const double x = double(i) / kRate;
        // Climbs from 700 towards 1600 Hz. As f is multiplied by x instead of being summed, the
        // heard pitch runs somewhat above f during the climb.
        const double f = 700 + 900 * (1 - std::exp(-x * 40));
        t.add(i, std::sin(2 * kPi * f * x) * std::exp(-x * 30) * std::min(1.0, x / 0.003));
    }
    return finish(t.s, 0.6);
}

std::vector<short> swapSound() {
    Track t(size_t(0.3 * kRate));
    Rng rng(7);
    // The rising noise carries the swish, and the quiet pluck gives it a pitch. Both end before
    // the 0.3 s track does.
    noiseSweep(t, 0, 0.28, 500, 3200, 1.0, rng);
    pluck(t, 0.02, 79, 0.2, 0.25);
    return finish(t.s, 0.55);
}

std::vector<short> lineSound() {
    Track t(size_t(0.6 * kRate));
    const int notes[3] = {84, 88, 91};
    // The last note starts at 0.11 s and ends at 0.56 s, inside the 0.6 s track. Longer notes or
    // wider spacing need a longer track.
    for (int i = 0; i < 3; ++i) pluck(t, i * 0.055, notes[i], 0.45, 0.5, 1.6);
    return finish(t.s, 0.7);
}

std::vector<short> crossSound() {
    Track t(size_t(1.0 * kRate));
    Rng rng(11);
    kick(t, 0, 0.9);
    // Unlike the swap's sweep this one falls, from 4000 to 600 Hz, while the plucked notes climb
    // over it.
    noiseSweep(t, 0, 0.5, 4000, 600, 0.9, rng);
    const int arp[6] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) pluck(t, 0.05 + i * 0.06, arp[i], 0.5, 0.35, 1.5);
    return finish(t.s, 0.8);
}

std::vector<short> sameKindSound() {
    Track t(size_t(1.3 * kRate));
    const int scale[7] = {0, 2, 4, 7, 9, 12, 14};
    // Runs the seven-step pattern twice, the second time an octave up: note 6 is 81, note 7 steps
    // back to 79, and the run ends on 93.
    for (int i = 0; i < 14; ++i) pluck(t, i * 0.05, 67 + scale[i % 7] + 12 * (i / 7), 0.5, 0.3, 1.2);
    for (int n : {84, 88, 91, 96}) pad(t, 0.6, n, 0.65, 0.08);
    return finish(t.s, 0.75);
}

// A short wooden click for a tapped button.
std::vector<short> tapSound() {
    Track t(size_t(0.09 * kRate));
    Rng rng(3);
    for (long i = 0; i < long(t.s.size()); ++i) {
        const double x = double(i) / kRate;
        const double body = std::sin(2 * kPi * 1250 * x) * std::exp(-x * 70);
        // The noise dies within a few milliseconds and gives the knock, while the 1250 Hz body
        // lasts longer. By 0.09 s the body is down to about 0.2 percent, so no closing fade is
        // needed.
        t.add(i, (body + rng.range(-0.3, 0.3) * std::exp(-x * 400)) * std::min(1.0, x / 0.001));
    }
    return finish(t.s, 0.5);
}

// A win: a rising major arpeggio into a bright chord with a shimmer.
std::vector<short> winSound() {
    Track t(size_t(2.0 * kRate));
    const int arp[5] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) pluck(t, i * 0.1, arp[i], 0.6, 0.4, 1.4);
    // The chord enters as the arpeggio's last notes still ring and ends at 1.9 s, just inside the
    // track.
    for (int n : {72, 76, 79, 84}) pad(t, 0.5, n, 1.4, 0.09);
    for (int i = 0; i < 6; ++i) pluck(t, 0.55 + i * 0.12, 96 + (i % 2) * 3, 0.4, 0.1, 1.8);
    return finish(t.s, 0.75);
}

// A lost level: a gentle falling minor phrase.
std::vector<short> loseSound() {
    Track t(size_t(1.6 * kRate));
    const int fall[4] = {72, 70, 67, 63};
    for (int i = 0; i < 4; ++i) pluck(t, i * 0.22, fall[i], 0.7, 0.4, 0.7);
    // Starts together with the last falling note, an octave below it, and ends at 1.56 s of 1.6.
    pad(t, 0.66, 51, 0.9, 0.12);
    return finish(t.s, 0.65);
}

// One star landing in its place on the win dialog.
std::vector<short> starSound() {
    Track t(size_t(0.4 * kRate));
    pluck(t, 0, 88, 0.35, 0.5, 1.8);
    pluck(t, 0.04, 95, 0.3, 0.3, 1.8);
    return finish(t.s, 0.6);
}

}  // namespace

bool writeSounds(const std::string& dir, int jobs) {
    struct Job {
        const char* name;
        // A function pointer, so each sound is rendered inside its worker and not while the list
        // is built. Each maker that uses noise seeds its own generator, so the result does not
        // depend on thread timing.
        std::vector<short> (*make)();
        int kbps;
    };
    const Job list[] = {{"BackgroundMusic.mp3", backgroundMusic, 128}, {"SelecteMusic.mp3", selectSound, 96},
                        {"exchange.mp3", swapSound, 96},            {"ThreeEli.mp3", lineSound, 96},
                        {"Effect6.mp3", crossSound, 96},            {"prop4Music.mp3", sameKindSound, 96},
                        {"ButtonTap.mp3", tapSound, 96},            {"LevelWin.mp3", winSound, 96},
                        {"LevelLose.mp3", loseSound, 96},           {"StarPop.mp3", starSound, 96}};
    const int n = int(sizeof list / sizeof list[0]);
    // Uses char because vector<bool> packs flags into shared words, which workers could not write
    // at the same time.
    std::vector<char> ok(n, 0);
    parallelFor(n, jobs, [&](int i) { ok[i] = encodeMp3(list[i].make(), list[i].kbps, dir + "/" + list[i].name); });
    for (int i = 0; i < n; ++i) {
        if (!ok[i]) {
            engine::log("assetgen: cannot write %s", list[i].name);
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
