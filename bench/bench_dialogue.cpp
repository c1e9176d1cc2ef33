// Framed reception: how many replies a 10 ms reply tick delivers when it runs one receiver
// step and one take (the old way) and when it takes every packet that has arrived. The
// baseline reads the same bytes without framing.
#include "link/pakt.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ticksPerSecond = 100;   // the reply processor runs every 10 ms

// A backlog as a busy job produces it: replies with a status report now and then.
QByteArray replyBacklog(int packets)
{
    QByteArray bytes;
    for (int i = 0; i < packets; ++i) {
        const QByteArray payload = i % 8 == 7 ? QByteArray("<Run|MPos:12.345,-5.500,-1.000|FS:500,12000>") : QByteArray("ok");
        bytes += Pakt::encodePacket(Pakt::CommandPacket, 0, payload);
    }
    return bytes;
}

void reportRates(benchmark::State &state, qint64 replies, qint64 ticks)
{
    const double perTick = ticks > 0 ? double(replies) / double(ticks) : 0;
    state.counters["replies_per_tick"] = perTick;
    state.counters["replies_per_s"] = perTick * ticksPerSecond;
    state.SetItemsProcessed(replies);
}

void BM_FramedOneStepPerTick(benchmark::State &state)
{
    const QByteArray backlog = replyBacklog(int(state.range(0)));
    qint64 replies = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        Pakt::Receiver receiver;
        Pakt::BufferSource source(backlog);
        Pakt::ReceiveSlot packet;
        int taken = 0;
        while (taken < state.range(0)) {
            receiver.step(source);
            if (receiver.take(packet)) {
                benchmark::DoNotOptimize(packet.payloadText());
                ++taken;
            }
            ++ticks;
        }
        replies += taken;
    }
    reportRates(state, replies, ticks);
}

void BM_FramedAllPacketsPerTick(benchmark::State &state)
{
    const QByteArray backlog = replyBacklog(int(state.range(0)));
    qint64 replies = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        Pakt::Receiver receiver;
        Pakt::BufferSource source(backlog);
        const QList<Pakt::ReceiveSlot> packets = receiver.takeArrived(source);
        for (const Pakt::ReceiveSlot &packet : packets)
            benchmark::DoNotOptimize(packet.payloadText());
        replies += packets.size();
        ++ticks;
    }
    reportRates(state, replies, ticks);
}

// Baseline: the same bytes read out in one go, no framing at all.
void BM_BaselineReadBytes(benchmark::State &state)
{
    const QByteArray backlog = replyBacklog(int(state.range(0)));
    QByteArray buffer(backlog.size(), '\0');
    for (auto _ : state) {
        Pakt::BufferSource source(backlog);
        benchmark::DoNotOptimize(source.read(buffer.data(), buffer.size()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FramedOneStepPerTick)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_FramedAllPacketsPerTick)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_BaselineReadBytes)->Arg(1)->Arg(16)->Arg(64);

BENCHMARK_MAIN();
