// The waiting room's connections: opening them in the room's role, the host's and the
// client's polls, and the star's changes while the players gather.

#include <cstdio>
#include <system_error>

#include "screens/waiting_screen.h"

namespace screens {

// The peer adds no rules of its own: each call goes straight on to the room, which holds all the
// state of the waiting.
void WaitingPeer::hostPoll() { room.hostPoll(); }
void WaitingPeer::clientPoll() { room.clientPoll(); }
void WaitingPeer::handleMessage(const net::NetMessage* message) { room.handleMessage(message); }
void WaitingPeer::onJoined(const net::Address& remote) { room.onJoined(remote); }
void WaitingPeer::onFull() { room.onFull(); }
// clientBeingRead() tells whose connection ended. The room uses that number only as a host, since
// a client has just the one connection to lose.
void WaitingPeer::onConnectionLost() { room.onConnectionLost(clientBeingRead()); }
void WaitingPeer::onError() { room.showNetError(); }

// Reads the socket layer's last error, so it has to run right after the failed call, before an
// nlClose or nlShutdown can put another error in its place. A system error is only a marker here:
// its own number is fetched and looked up separately.
std::string WaitingScreen::connectionFailureText() {
    const int code = net::nlGetError();
    const std::string why =
        code == net::kSystemError ? net::nlGetSystemErrorStr(net::nlGetSystemError()) : net::nlGetErrorStr(code);
    return kCouldNotConnect + why;
}

// Each step needs the one before it: start the layer, choose IP, open the socket for the role. A
// step that fails undoes what was started and returns false, and network.active is set only once a
// socket is in use, so a later closeNetwork does not end the layer a second time.
bool WaitingScreen::openGameConnection() {
    consoleLine(network.isHost ? "\nYou are host" : "\nYou are client");
    consoleLine("\nInitialising network lib...");
    if (!net::nlInit()) {
        connectFailure = connectionFailureText();
        showNetError();
        return false;
    }
    consoleLine("ok");
    consoleLine("\nSelecting IP Protocol...");
    if (!net::nlSelectNetwork(net::kIpNetwork)) {
        connectFailure = connectionFailureText();
        showNetError();
        net::nlShutdown();
        return false;
    }
    consoleLine("ok");
    consoleLine("\nOpening socket...");
    return network.isHost ? openHostSocket() : openClientConnection();
}

// The socket stays in a local handle until listening has worked. Until then nobody else knows it,
// so a failure has to close it here.
bool WaitingScreen::openHostSocket() {
    const net::Socket listening = net::nlOpen(services.gamePort, net::kTcpStream);
    if (listening == net::kInvalidSocket) {
        showNetError();
        net::nlShutdown();
        return false;
    }
    consoleLine("ok");
    consoleLine("\nAttempting to listen...");
    if (!net::nlListen(listening)) {
        showNetError();
        (void)net::nlClose(listening);
        net::nlShutdown();
        return false;
    }
    consoleLine("ok");
    network.listeningSocket = listening;
    network.active = true;
    char text[64];
    // The wait is kept in milliseconds and shown in whole seconds: 45500 would print 45.
    std::snprintf(text, sizeof text, "\nListening for clients (%d sec)...", waitLength / 1000);
    consoleLine(text);
    return true;
}

bool WaitingScreen::openClientConnection() {
    // Port 0 lets the system pick the local port; the game port belongs to the host's end and goes
    // into the target address.
    const net::Socket connection = net::nlOpen(0, net::kTcpStream);
    if (connection == net::kInvalidSocket) {
        connectFailure = connectionFailureText();
        showNetError();
        net::nlShutdown();
        return false;
    }
    consoleLine("ok");
    net::Address address;
    const std::string target = hostAddress + ":" + std::to_string(services.gamePort);
    const bool parsed = net::nlStringToAddr(target, address);
    if (parsed) {
        std::string addressText;
        (void)net::nlAddrToString(address, addressText);
        consoleLine("\nConnecting to " + addressText + "...");
    }
    // The order of the test keeps nlConnect away from an address that was not filled in. Both
    // failures then end the same way.
    if (!parsed || !net::nlConnect(connection, address)) {
        connectFailure = connectionFailureText();
        showNetError();
        (void)net::nlClose(connection);
        net::nlShutdown();
        return false;
    }
    consoleLine("connected.");
    network.hostConnection = connection;
    // From here the peer holds the socket and the layer's start, so the failure below goes through
    // closeNetwork rather than a bare nlClose and nlShutdown.
    network.active = true;
    consoleLine("\nSending player info...");
    net::InitPlayerDataMsg info = entryFor(0, false);
    info.slot = static_cast<std::uint8_t>(network.ownSlot);
    info.playerSlot = static_cast<std::int8_t>(network.ownSlot);
    if (!network.netPeerSendTo(0, info, kPlayerInfoLimitMs)) {
        connectFailure = connectionFailureText();
        showNetError();
        closeNetwork();
        return false;
    }
    consoleLine("ok");
    consoleLine("\nWaiting for start game signal from host...");
    return true;
}

// Turns a client that lost its host into a host itself. The old connections are closed first, and
// the role is changed before openGameConnection, which picks the kind of socket by isHost.
void WaitingScreen::playAsHostAlone() {
    closeNetwork();
    network.isHost = true;
    network.ownSlot = 0;
    network.humanPlayers = 1;
    // The other places go back to computer pilots; a list a host sent is not this match's.
    players = defaults;
    ownEntry = false;
    // Set before the opening, because openHostSocket prints this length.
    waitLength = kHostWaitMs;
    // A host that cannot even listen plays its match alone at once.
    if (!openGameConnection()) startPending = true;
    startWaiting(kHostWaitMs);
}

// Gives up the connections without opening new ones, so unlike playAsHostAlone nobody can join
// afterwards. network.active is left as it was: closeNetwork still needs it after the match to
// close through the peer.
void WaitingScreen::dropToPlayingAlone() {
    for (net::Socket* socket : {&network.listeningSocket, &network.hostConnection}) {
        // Each handle is reset as it is closed, since the same number could later stand for
        // another socket.
        if (*socket != net::kInvalidSocket) (void)net::nlClose(*socket);
        *socket = net::kInvalidSocket;
    }
    for (net::Socket& socket : network.clientSockets) {
        if (socket != net::kInvalidSocket) (void)net::nlClose(socket);
        socket = net::kInvalidSocket;
    }
    network.clientCount = 0;
    network.isHost = true;
    network.humanPlayers = 1;
    network.ownSlot = 0;
    players = defaults;
    ownEntry = false;
}

void WaitingScreen::failJoin(std::string text) {
    consoleLine("\n" + text);
    // The text is moved away here, so the view below has to be given status.
    status = std::move(text);
    joinFailed = true;
    closeNetwork();
    if (statusView) statusView->setText(status.c_str());
}

// The inactive path leaves the role, the own slot and the number of humans alone; a caller that
// changes them sets them itself, as playAsHostAlone does.
void WaitingScreen::closeNetwork() {
    if (network.active) {
        network.netPeerClose();
        return;
    }
    // Inactive, the peer holds no start of the socket layer; any socket a match handed
    // back is closed all the same, which is harmless for one already gone.
    for (net::Socket* socket : {&network.listeningSocket, &network.hostConnection}) {
        if (*socket != net::kInvalidSocket) (void)net::nlClose(*socket);
        *socket = net::kInvalidSocket;
    }
    for (net::Socket& socket : network.clientSockets) {
        if (socket != net::kInvalidSocket) (void)net::nlClose(socket);
        socket = net::kInvalidSocket;
    }
    network.clientCount = 0;
}

// Counts the clients whose player data have come, not the connections. Client i stands in place i
// + 1, after the host: with three clients and places 1 and 3 filled the result is 2.
int WaitingScreen::filledClients() const {
    int filled = 0;
    for (int client = 0; client < network.clientCount; ++client) {
        if (players[static_cast<std::size_t>(client + 1)].filled) ++filled;
    }
    return filled;
}

// One round of the host: accept, read, drop, count, decide. It only sets startPending; the start
// itself is made by startMultiplayerGame.
void WaitingScreen::hostPoll() {
    network.netPeerAccept();
    network.netPeerHostRead();
    // Only after the whole read: a connection's last data arrive with its end.
    dropClientsWithoutData(true);
    // The host counts as one. With four places, three connections and two of them filled, humans
    // is 3 and one place is left to the computer.
    const int humans = std::min(playerCount, 1 + filledClients());
    network.humanPlayers = humans;
    const bool over = waitIsOver();
    if (over) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "\nFinished waiting. Starting game with %d human players, %d computer players.", humans,
                      playerCount - humans);
        consoleLine(text);
    }
    // A full room does not wait for the clock. If the time runs out in the same round both texts
    // are written, and the start is the same.
    if (humans == playerCount) {
        consoleLine("\nGame is full, starting...");
        startPending = true;
    } else if (over) {
        startPending = true;
    }
}

void WaitingScreen::clientPoll() {
    network.netPeerClientRead();
    // A start already pending comes before a lost host and before the time limit.
    if (startPending) return;
    if (hostLost) {
        // Cleared so that one loss is acted on once; in Instant mode the room goes on afterwards.
        hostLost = false;
        const std::string text = hostClosed ? std::string(kHostClosed) : kCouldNotConnect + hostLostText;
        if (config.mode == WaitingMode::Instant) {
            consoleLine("\n" + text);
            playAsHostAlone();
        } else {
            failJoin(text);
        }
        return;
    }
    if (waitIsOver()) {
        consoleLine("\nFinished waiting. Starting game anyway.", 1000);
        // This also puts the default players back, so a list received from the host is not used.
        dropToPlayingAlone();
        startPending = true;
    }
}

void WaitingScreen::onJoined(const net::Address& remote) {
    // A connection that is gone before it could be looked at takes no place.
    if (!remote.valid) {
        // The new connection is already counted when this runs, so it is the last one, at
        // clientCount - 1.
        dropClient(network.clientCount - 1);
        return;
    }
    std::string from;
    (void)net::nlAddrToString(remote, from);
    char text[128];
    std::snprintf(text, sizeof text, "\nNew player (%d) joined from %s", network.clientCount, from.c_str());
    consoleLine(text, 500);
}

void WaitingScreen::onFull() { consoleLine("\nPlayer tried to join, but game is full.", 500); }

// Only records the loss; the polls act on it once the read is over. Dropping a client here would
// shift the indexes of those after it in the middle of the read.
void WaitingScreen::onConnectionLost(int client) {
    if (network.isHost) {
        if (client >= 0 && client < kMaxMatchPlayers) clientLost[static_cast<std::size_t>(client)] = true;
        return;
    }
    // The first loss keeps its cause; a later call would replace it with whatever error stands by
    // then.
    if (hostLost) return;
    hostLost = true;
    const int error = net::nlGetError();
    // Stays 0 for an error of the library itself, which cannot be taken for a reset connection
    // below.
    const int systemError = error == net::kSystemError ? net::nlGetSystemError() : 0;
    // A host that closes a connection before reading what came on it resets it: a full
    // star turning a client away ends that way as often as with a plain end.
    hostClosed = error == net::kEndOfData || systemError == static_cast<int>(std::errc::connection_reset);
    hostLostText = error == net::kSystemError ? net::nlGetSystemErrorStr(systemError) : net::nlGetErrorStr(error);
}

// With onlyLost, a client goes only if its connection ended and its data never came; a lost client
// with data keeps its place. Without it, as at the start of the match, everyone without data goes.
void WaitingScreen::dropClientsWithoutData(bool onlyLost) {
    // From the last: dropping one moves only those after it.
    for (int client = network.clientCount - 1; client >= 0; --client) {
        if (onlyLost && !clientLost[static_cast<std::size_t>(client)]) continue;
        if (!players[static_cast<std::size_t>(client + 1)].filled) dropClient(client);
    }
    // The marks go by index and the indexes may just have moved, so none is carried into the next
    // round.
    clientLost.fill(false);
}

void WaitingScreen::dropClient(int client) {
    // The count from before the drop is kept, because the loop below has to reach the last place
    // that was in use.
    const int before = network.clientCount;
    if (client < 0 || client >= before) return;
    network.dropClient(client);
    // Client i plays slot i + 1: the players after it move down with their connections.
    for (int slot = client + 1; slot < before; ++slot) {
        players[static_cast<std::size_t>(slot)] = players[static_cast<std::size_t>(slot + 1)];
    }
    // The last place is now free. With three clients and client 0 dropped, places 2 and 3 move to
    // 1 and 2, and place 3 gets its default back.
    players[static_cast<std::size_t>(before)] = defaults[static_cast<std::size_t>(before)];
}

}  // namespace screens
