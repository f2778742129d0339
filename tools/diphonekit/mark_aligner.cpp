/*
 * Groups the diphones' voiced edges by phoneme and picks, for each phoneme, the edge most like the
 * others. For every edge it then finds the lag that best matches that typical edge. Each diphone's
 * marks are shifted by a lag that runs linearly from its left-edge lag to its right-edge lag; a
 * diphone with only one voiced edge uses that lag throughout. Edges point into the caller's
 * vector, which therefore must not change size during the call.
 */
#include "diphonekit/mark_aligner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>

namespace diphonekit {
namespace {

// How many edges of a phoneme compete for its most typical period.
constexpr size_t kMostCandidates = 24;

// One voiced end of a diphone; `mark` is the index of its first or last pitch mark.
struct Edge {
    MarkedDiphone* diphone = nullptr;
    bool left = false;  // the diphone's first phoneme, else its second
    size_t mark = 0;
};

// Normalised cross-correlation of the 2*reach samples around at_a in a and at_b in b, with samples
// outside either span counted as zero. The result lies in [-1, 1] and is 0 when either window is
// silent.
double Similarity(std::span<const float> a, size_t at_a, std::span<const float> b, long at_b,
                  int reach) {
    double cross = 0, ea = 0, eb = 0;
    for (int k = -reach; k < reach; ++k) {
        const long i = static_cast<long>(at_a) + k, j = at_b + k;
        const double u = i >= 0 && i < static_cast<long>(a.size()) ? a[static_cast<size_t>(i)] : 0;
        const double v = j >= 0 && j < static_cast<long>(b.size()) ? b[static_cast<size_t>(j)] : 0;
        cross += u * v;
        ea += u * u;
        eb += v * v;
    }
    return ea > 0 && eb > 0 ? cross / std::sqrt(ea * eb) : 0;
}

double SimilarityOf(const Edge& a, const Edge& b, long lag, int reach) {
    return Similarity(a.diphone->samples, a.diphone->marks[a.mark].position, b.diphone->samples,
                      static_cast<long>(b.diphone->marks[b.mark].position) + lag, reach);
}

// The lag, within half a period, that best lines `edge` up with `typical`.
int BestLag(const Edge& typical, const Edge& edge, int reach) {
    int best_lag = 0;
    double best = -2;
    for (int lag = -reach / 2; lag <= reach / 2; ++lag) {
        const double s = SimilarityOf(typical, edge, lag, reach);
        // Ties within 1e-9 go to the smaller lag, so an edge already in line keeps lag 0.
        if (s > best + 1e-9 || (std::abs(s - best) <= 1e-9 && std::abs(lag) < std::abs(best_lag))) {
            best = s;
            best_lag = lag;
        }
    }
    return best_lag;
}

// The edge most like the others at their own marks.
const Edge& MostTypical(const std::vector<Edge>& edges, int reach) {
    // Only the first 24 edges compete, which bounds the work at 24*24 comparisons per phoneme;
    // every edge is still aligned to the winner.
    const size_t count = std::min(edges.size(), kMostCandidates);
    size_t best = 0;
    double best_sum = -1e9;
    for (size_t i = 0; i < count; ++i) {
        double sum = 0;
        for (size_t j = 0; j < count; ++j)
            sum += SimilarityOf(edges[i], edges[j], 0, reach);
        if (sum > best_sum) {
            best_sum = sum;
            best = i;
        }
    }
    return edges[best];
}

// Moves each mark by a lag interpolated along the samples, from `from` at the start to `to` at the
// end. For example, with 1000 samples, from 10 and to 30, a mark at 500 moves by 20 to 520. Marks
// that land outside the samples, or not after the previous moved mark, are dropped.
void Shift(MarkedDiphone& d, double from, double to) {
    const double n = static_cast<double>(std::max<size_t>(d.samples.size(), 1));
    std::vector<mbrola::PitchMark> moved;
    for (const mbrola::PitchMark& m : d.marks) {
        const double along = m.position / n;
        const long at = std::lround(m.position + from + (to - from) * along);
        if (at < 0 || at >= static_cast<long>(d.samples.size())) continue;
        if (!moved.empty() && at <= static_cast<long>(moved.back().position)) continue;
        moved.push_back({static_cast<uint32_t>(at), m.voiced});
    }
    d.marks = std::move(moved);
}

}  // namespace

int AlignMarks(std::vector<MarkedDiphone>& diphones, double period) {
    const int reach = static_cast<int>(std::lround(period));
    std::map<std::string, std::vector<Edge>> by_phoneme;
    for (MarkedDiphone& d : diphones) {
        if (d.marks.empty()) continue;
        if (d.marks.front().voiced) by_phoneme[d.left].push_back({&d, true, 0});
        if (d.marks.back().voiced) by_phoneme[d.right].push_back({&d, false, d.marks.size() - 1});
    }
    std::map<MarkedDiphone*, std::pair<int, int>> lags;  // left and right edge; INT_MIN: none
    for (MarkedDiphone& d : diphones)
        lags[&d] = {INT32_MIN, INT32_MIN};
    for (const auto& [phoneme, edges] : by_phoneme) {
        const Edge typical = MostTypical(edges, reach);
        for (const Edge& edge : edges) {
            const int lag = BestLag(typical, edge, reach);
            (edge.left ? lags[edge.diphone].first : lags[edge.diphone].second) = lag;
        }
    }
    int largest = 0;
    for (MarkedDiphone& d : diphones) {
        auto [from, to] = lags[&d];
        // A diphone with one voiced edge takes that edge's lag at both ends; with no voiced edge,
        // or with both lags 0, it is left untouched.
        if (from == INT32_MIN) from = to;
        if (to == INT32_MIN) to = from;
        if (from == INT32_MIN || (from == 0 && to == 0)) continue;
        Shift(d, from, to);
        largest = std::max({largest, std::abs(from), std::abs(to)});
    }
    return largest;
}

}  // namespace diphonekit
