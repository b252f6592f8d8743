#include "screens/match_hand_over.h"

#include "app/message_screen.h"

namespace screens {

namespace {

// Holds the connections for as long as a match would, so that the room's closing works
// the same whatever match it ran.
class UnavailableMatch final : public MultiplayerMatch {
public:
    explicit UnavailableMatch(net::NetPeer& room) { peer.adoptConnections(room); }
    [[nodiscard]] std::int32_t run() override {
        app::MessageScreen message(kMatchNotAvailable);
        return message.run();
    }
    [[nodiscard]] net::NetPeer& network() override { return peer; }

private:
    net::NetPeer peer;
};

}  // namespace

MatchFactory programMatchFactory() {
    return [](const MatchHandOver&, net::NetPeer& room) -> std::unique_ptr<MultiplayerMatch> {
        return std::make_unique<UnavailableMatch>(room);
    };
}

}  // namespace screens
