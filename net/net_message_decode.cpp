/*
 * Turns one complete block into a message object of the type its header names. netMessageDecode
 * takes the type from byte 1, has makeMessage build a default object of it, and lets that object's
 * read check the block and fill the fields. A null result covers every refusal alike.
 */
#include "net/net_message.h"
#include "net/net_messages.h"

namespace net {

namespace {

std::unique_ptr<NetMessage> makeMessage(MessageType type) {
    switch (type) {
    case MessageType::StartGame: return std::make_unique<StartGameMsg>();
    case MessageType::Disconnect: return std::make_unique<DisconnectMsg>();
    case MessageType::InputData: return std::make_unique<InputDataMsg>();
    case MessageType::PosData: return std::make_unique<PosDataMsg>();
    case MessageType::Chat: return std::make_unique<ChatMsg>();
    case MessageType::FireWeapon: return std::make_unique<FireWeaponMsg>();
    case MessageType::InitPlayerData: return std::make_unique<InitPlayerDataMsg>();
    case MessageType::Respawn: return std::make_unique<RespawnMsg>();
    case MessageType::Crashed: return std::make_unique<CrashedMsg>();
    case MessageType::Pickup: return std::make_unique<PickupMsg>();
    case MessageType::TimeStamp: return std::make_unique<TimeStampMsg>();
    case MessageType::AvatarLine: return std::make_unique<AvatarLineMsg>();
    case MessageType::Synch: return std::make_unique<SynchMsg>();
    case MessageType::Scores: return std::make_unique<ScoresMsg>();
    }
    // Reached only by a value that is no enumerator; a new message type needs its case above, or
    // its blocks decode to null.
    return nullptr;
}

}  // namespace

std::unique_ptr<NetMessage> netMessageDecode(std::span<const std::uint8_t> block) {
    if (block.size() < 2) {
        return nullptr;
    }
    const int type = block[1] & 0x1F;
    // Five bits can hold 0 to 31, but the types end at 13.
    if (type >= kMessageTypeCount) {
        return nullptr;
    }
    auto message = makeMessage(static_cast<MessageType>(type));
    // A failed read may leave some fields already set, so the object is dropped rather than
    // returned.
    if (message == nullptr || !message->read(block)) {
        return nullptr;
    }
    return message;
}

}  // namespace net
