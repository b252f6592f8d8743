/*
 * Turns a room's hand-over into a running match screen. The factory builds a wrapper that owns the
 * screen, gives it the room's connections and then the converted setup, and runs it when the room
 * asks.
 */
#include "screens/match_hand_over.h"

#include "game/match_network_screen_side.h"
#include "game/match_screen.h"

namespace screens {

namespace {

// The match screen as the room runs it: it is the match's end of the star itself.
class ProgramMatch final : public MultiplayerMatch {
public:
    ProgramMatch(const MatchHandOver& handOver, net::NetPeer& room, const ServiceAddress& service)
        : screen(servicesFor(service)) {
        screen.adoptConnections(room);
        screen.handOver(matchSetupOf(handOver));
    }
    [[nodiscard]] std::int32_t run() override { return screen.run(); }
    // The screen that adopted the connections is also the peer, so the room takes them back from
    // this same object.
    [[nodiscard]] net::NetPeer& network() override { return screen; }

private:
    static game::MatchServices servicesFor(const ServiceAddress& service) {
        game::MatchServices services;
        services.serviceHost = service.host;
        services.servicePort = service.port;
        services.networkSide = std::make_unique<game::MatchNetworkScreenSide>();
        return services;
    }

    game::MatchScreen screen;
};

}  // namespace

game::MatchSetup matchSetupOf(const MatchHandOver& handOver) {
    // The network state is not copied; the connections travel through adoptConnections. Slots at
    // or above playerCount are copied too.
    game::MatchSetup setup;
    setup.viewedSlot = handOver.viewedSlot;
    setup.humanCount = handOver.humanCount;
    setup.playerCount = handOver.playerCount;
    setup.landscapeIndex = handOver.landscapeIndex;
    for (std::size_t slot = 0; slot < setup.players.size(); ++slot) {
        setup.players[slot] = {handOver.slots[slot].aircraftIndex, handOver.slots[slot].userName,
                               handOver.slots[slot].rank};
    }
    setup.matchLengthMs = handOver.matchLengthMs;
    return setup;
}

MatchFactory programMatchFactory(ServiceAddress service) {
    // The address is captured by value, so the factory can outlive its argument and make several
    // matches.
    return [service](const MatchHandOver& handOver, net::NetPeer& room) -> std::unique_ptr<MultiplayerMatch> {
        return std::make_unique<ProgramMatch>(handOver, room, service);
    };
}

}  // namespace screens
