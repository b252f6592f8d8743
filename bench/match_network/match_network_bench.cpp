// What the match's network play costs the host's frame: a full star of five clients over
// loopback, each sending its input every frame, read, applied and relayed to the other
// four; and a hostile read of 512 inputs (a connection's whole queue), each asking for a
// catch-up, on a stub world whose steps cost nothing, so the figure is the network
// play's own.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/match_network.h"
#include "tests/game/match_network_fakes.h"

namespace {

class Star {
public:
    Star() {
        (void)net::nlInit();
        room.isHost = true;
        room.active = true;
        room.listeningSocket = net::nlOpen(0, net::kTcpStream);
        (void)net::nlListen(room.listeningSocket);
        net::Address local;
        (void)net::nlGetLocalAddr(room.listeningSocket, local);
        const net::Address address{0x7F000001u, local.port, true};
        for (int i = 0; i < 5; ++i) {
            auto client = std::make_unique<net::NetPeer>();
            client->hostConnection = net::nlOpen(0, net::kTcpStream);
            (void)net::nlConnect(client->hostConnection, address);
            client->active = true;
            client->ownSlot = i + 1;
            while (room.clientCount == i) room.netPeerAccept();
            clients.push_back(std::move(client));
        }
        host.startMatch(room, {6, 6, 600000});
    }
    ~Star() { net::nlShutdown(); }

    gametest::FakeMatch match{6};
    net::NetPeer room;
    game::MatchNetwork host{match};
    std::vector<std::unique_ptr<net::NetPeer>> clients;
};

void BM_HostFrameOfAFullStar(benchmark::State& state) {
    Star star;
    net::InputDataMsg input;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& client : star.clients) {
            input.slot = static_cast<std::uint8_t>(client->ownSlot);
            input.time = star.match.step;
            (void)client->netPeerSendTo(0, input);
            client->netPeerPoll();  // drops what the host relayed last frame
        }
        state.ResumeTiming();
        star.host.networkFrame(20);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_HostFrameOfAFullStar)->Unit(benchmark::kMicrosecond);

void BM_HostileReadOfCatchUps(benchmark::State& state) {
    gametest::FakeMatch match{6};
    net::NetPeer peer;
    peer.isHost = true;
    game::MatchNetworkPlay play(peer, match);
    play.setup({6, 6, 600000});
    std::vector<std::unique_ptr<net::InputDataMsg>> flood;
    for (int i = 0; i < 512; ++i) {
        auto input = std::make_unique<net::InputDataMsg>();
        input->slot = 1;
        input->time = 1000 + 50 * i;
        flood.push_back(std::move(input));
    }
    for (auto _ : state) {
        state.PauseTiming();
        match.step = 0;
        match.steps.clear();
        state.ResumeTiming();
        play.beginFrame();
        for (const auto& input : flood) play.handleGameMessage(input.get());
    }
    state.counters["steps_per_frame"] = static_cast<double>(match.steps.size());
}
BENCHMARK(BM_HostileReadOfCatchUps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
