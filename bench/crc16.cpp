// CRC-16/XMODEM throughput of every form this CPU runs, and of the register
// routines the copy calls, over a 64 KiB block (one read of the copy) and
// 1 MiB (past the first-level caches). The GB counter is 10^9 bytes a second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "crc16.h"
#include "crc16_forms.h"

namespace {

const std::vector<unsigned char>& Data() {
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(1 << 20);
        std::mt19937 rng(1);
        for (auto& b : v) b = uint8_t(rng());
        return v;
    }();
    return data;
}

void Count(benchmark::State& state) {
    state.counters["GB"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)) / 1e9,
                                              benchmark::Counter::kIsRate);
}

void BM_Form(benchmark::State& state, crc16::Update update) {
    const unsigned char* p = Data().data();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(update(0, p, n));
    Count(state);
}

void BM_CrcAddBlock(benchmark::State& state) {
    const unsigned char* p = Data().data();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        CrcReset();
        CrcAddBlock(p, n);
        benchmark::DoNotOptimize(CrcFinish());
    }
    Count(state);
}

void BM_CrcAddByte(benchmark::State& state) {
    const unsigned char* p = Data().data();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        CrcReset();
        for (size_t i = 0; i < n; ++i) CrcAddByte(p[i]);
        benchmark::DoNotOptimize(CrcFinish());
    }
    Count(state);
}

const int registered = [] {
    for (const crc16::Form& f : crc16::forms())
        if (f.supported)
            benchmark::RegisterBenchmark((std::string("BM_Form/") + f.name).c_str(), BM_Form, f.update)
                ->Arg(64 << 10)
                ->Arg(1 << 20);
    return 0;
}();

}  // namespace

BENCHMARK(BM_CrcAddBlock)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_CrcAddByte)->Arg(64 << 10)->Arg(1 << 20);
