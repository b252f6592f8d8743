/*
 * Lays out the bodies of the concrete messages on the wire and prints them for the console.
 * NetMessage::write and read have dealt with bytes 0 and 1, cleared the output and compared the
 * block's size before these hooks run, which is why fixed offsets can be used here. Messages that
 * extend a time stamp let TimeStampMsg handle bytes 2 to 4 and put their own fields from byte 5
 * on. Writers refuse nothing, so the sender must keep values in range; readers store the fields
 * first and then judge them, and a false result makes netMessageDecode drop the object.
 */
#include "net/net_messages.h"

#include <algorithm>
#include <cstdio>

namespace net {

namespace {

// Negative values travel as two's complement: -1 is stored as four FF bytes and loadInt32 turns
// them back into -1.
void storeInt32(std::span<std::uint8_t> out, std::size_t offset, std::int32_t value) {
    storeWord(out, offset, static_cast<std::uint32_t>(value));
}

std::int32_t loadInt32(std::span<const std::uint8_t> block, std::size_t offset) {
    return static_cast<std::int32_t>(loadWord(block, offset));
}

bool isSlot(int value) { return value >= 0 && value < kMaxPlayers; }
// -1 stands for no player.
bool isSlotOrNone(int value) { return value == -1 || isSlot(value); }

// Copies a name into its fixed field, cut to leave room for the terminating zero.
template <std::size_t N>
void setName(std::array<char, N>& field, std::string_view name) {
    // Clearing the whole field first also removes the tail of a longer name set earlier.
    field.fill('\0');
    std::copy_n(name.begin(), std::min(name.size(), N - 1), field.begin());
}

template <std::size_t N>
std::string_view nameView(const std::array<char, N>& field) {
    // A field without a zero gives a view of all N characters, so callers that need room for a
    // terminator cut the view themselves.
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string_view(field.data(), static_cast<std::size_t>(end - field.begin()));
}

template <std::size_t N>
void writeName(std::span<std::uint8_t> out, std::size_t offset, const std::array<char, N>& field) {
    // The cut to N - 1 leaves the field's last byte on the wire at the zero that NetMessage::write
    // put there, even if the array was filled to its end.
    const std::string_view name = nameView(field).substr(0, N - 1);
    std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t N>
void readName(std::span<const std::uint8_t> block, std::size_t offset, std::array<char, N>& field) {
    field.fill('\0');
    // At most N - 1 characters are taken, so the array stays terminated even when the sender's
    // field has no zero.
    for (std::size_t i = 0; i < N - 1 && block[offset + i] != 0; ++i) {
        field[i] = static_cast<char>(block[offset + i]);
    }
}

// Added to an axis before packing so that -1024..1023 becomes 0..2047, which fits 11 unsigned
// bits.
constexpr std::uint32_t kAxisOffset = 1024;

std::int32_t axisFromBits(std::uint32_t bits) { return static_cast<std::int32_t>(bits) - 1024; }

}  // namespace

void StartGameMsg::writeFields(std::span<std::uint8_t> out) const { out[2] = static_cast<std::uint8_t>(humanCount); }

bool StartGameMsg::readFields(std::span<const std::uint8_t> block) {
    // Going through a signed byte turns 0xFF into -1, which the range test below refuses.
    humanCount = static_cast<std::int8_t>(block[2]);
    return humanCount >= 0 && humanCount <= kMaxPlayers;
}

void StartGameMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Start Game, %d Humans", slot, humanCount);
    }
}

void DisconnectMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Disconnect", slot);
    }
}

// Only the low 24 bits of the time are sent, so it must lie in 0..16777215 to come back unchanged.
// A time of 74565 (0x012345) goes out as 45 23 01.
void TimeStampMsg::writeFields(std::span<std::uint8_t> out) const {
    const auto bits = static_cast<std::uint32_t>(time);
    out[2] = static_cast<std::uint8_t>(bits);
    out[3] = static_cast<std::uint8_t>(bits >> 8);
    out[4] = static_cast<std::uint8_t>(bits >> 16);
}

bool TimeStampMsg::readFields(std::span<const std::uint8_t> block) {
    // The same three bytes give 69 + 256 * 35 + 65536 * 1 = 74565. The result is never negative.
    time = block[2] + 256 * block[3] + 65536 * block[4];
    return true;
}

void TimeStampMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d, T%d): TimeStamp", slot, time);
    }
}

void SynchMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d, T%d): Synch", slot, time);
    }
}

// Packs four 11-bit axes into 44 bits from byte 5 on. Bits beyond the eleventh are masked off, so
// an axis of 1024 would arrive as -1024.
void InputDataMsg::writeFields(std::span<std::uint8_t> out) const {
    TimeStampMsg::writeFields(out);
    // The sum is done in unsigned arithmetic, where a negative axis wraps round to the right
    // result: -1 becomes 1023.
    const auto wire = [](std::int32_t axis) { return static_cast<std::uint32_t>(axis) + kAxisOffset; };
    std::uint32_t w5 = 0;
    std::uint32_t w9 = 0;
    putBits32(&w5, 0, 11, wire(aileron), 0);
    putBits32(&w5, 11, 11, wire(elevator), 0);
    // Only ten bits are left in w5 after aileron and elevator, so the rudder's top bit goes into
    // bit 0 of w9. A rudder of 5 is sent as 1029: the low ten bits hold 5 and the split bit is 1.
    putBits32(&w5, 22, 10, wire(rudder), 0);
    putBits32(&w9, 0, 1, wire(rudder), 10);
    putBits32(&w9, 1, 11, wire(throttle), 0);
    storeWord(out, 5, w5);
    // Just the low 12 bits of w9 are in use, so bytes 9 and 10 carry them; the upper half is zero
    // and may overhang the end of the message.
    storeWord(out, 9, w9);
}

bool InputDataMsg::readFields(std::span<const std::uint8_t> block) {
    (void)TimeStampMsg::readFields(block);
    const std::uint32_t w5 = loadWord(block, 5);
    const std::uint32_t w9 = loadWord(block, 9);
    // putBits32 only ORs bits in, so the targets must start at zero.
    std::uint32_t a = 0;
    std::uint32_t e = 0;
    std::uint32_t r = 0;
    std::uint32_t t = 0;
    putBits32(&a, 0, 11, w5, 0);
    putBits32(&e, 0, 11, w5, 11);
    putBits32(&r, 0, 10, w5, 22);
    // Puts the split bit back at position 10: 5 | 1024 = 1029, and axisFromBits makes it 5 again.
    // Any change to the positions here must be made in writeFields too.
    putBits32(&r, 10, 1, w9, 0);
    putBits32(&t, 0, 11, w9, 1);
    aileron = axisFromBits(a);
    elevator = axisFromBits(e);
    rudder = axisFromBits(r);
    throttle = axisFromBits(t);
    return true;
}

void InputDataMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        // The precision pads with zeros to four digits and leaves the sign out of the count, so -5
        // prints as -0005.
        std::snprintf(text.data(), text.size(), "NetMsg (P%d, T%d): Input Data:\nA:%.4d  E:%.4d R:%.4d  T%.4d", slot,
                      time, aileron, elevator, rudder, throttle);
    }
}

void ChatMsg::setText(std::string_view line) {
    text.fill('\0');
    // Unlike setName this may use the last character as well, so a line that fills the field has
    // no terminating zero. Read it through textView, not as a C string.
    std::copy_n(line.begin(), std::min(line.size(), text.size()), text.begin());
}

std::string_view ChatMsg::textView() const { return nameView(text); }

void ChatMsg::writeFields(std::span<std::uint8_t> out) const {
    // The whole field is sent, padding included, so the message has the same size for any line.
    std::transform(text.begin(), text.end(), out.begin() + 2, [](char c) { return static_cast<std::uint8_t>(c); });
}

bool ChatMsg::readFields(std::span<const std::uint8_t> block) {
    // The number of characters comes from the block, whose size read has already matched against
    // this message's length.
    std::transform(block.begin() + 2, block.end(), text.begin(), [](std::uint8_t b) { return static_cast<char>(b); });
    return true;
}

// The buffer is called out here because text is the message's own field.
void ChatMsg::describe(std::span<char> out) const {
    if (!out.empty()) {
        const std::string_view line = textView();
        // The precision stops the print at the end of the view, which a full line needs as it has
        // no zero.
        std::snprintf(out.data(), out.size(), "NetMsg (P%d): Chat '%.*s'", slot, static_cast<int>(line.size()),
                      line.data());
    }
}

void FireWeaponMsg::writeFields(std::span<std::uint8_t> out) const {
    TimeStampMsg::writeFields(out);
    out[5] = static_cast<std::uint8_t>(weapon);
}

bool FireWeaponMsg::readFields(std::span<const std::uint8_t> block) {
    (void)TimeStampMsg::readFields(block);
    weapon = static_cast<std::int8_t>(block[5]);
    // Any other weapon value makes the whole message fail to decode.
    return weapon == kGunBurst || weapon == kMissile;
}

void FireWeaponMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d, T%d): Fire Weapon %d", slot, time, weapon);
    }
}

void InitPlayerDataMsg::setUserName(std::string_view name) { setName(userName, name); }
void InitPlayerDataMsg::setAircraftName(std::string_view name) { setName(aircraftName, name); }
// The cut matters only for an array without a zero: it gives the same N - 1 characters that
// writeName sends.
std::string_view InitPlayerDataMsg::userNameView() const { return nameView(userName).substr(0, userName.size() - 1); }
std::string_view InitPlayerDataMsg::aircraftNameView() const {
    return nameView(aircraftName).substr(0, aircraftName.size() - 1);
}

// playerSlot is a field of its own, separate from the sender's slot in the header. The names start
// at fixed offsets 5 and 22, so a change to the first field's size moves the second, here and in
// readFields.
void InitPlayerDataMsg::writeFields(std::span<std::uint8_t> out) const {
    out[2] = static_cast<std::uint8_t>(playerSlot);
    out[3] = ownSlot;
    out[4] = static_cast<std::uint8_t>(rank);
    writeName(out, 5, userName);
    writeName(out, 22, aircraftName);
}

bool InitPlayerDataMsg::readFields(std::span<const std::uint8_t> block) {
    playerSlot = static_cast<std::int8_t>(block[2]);
    ownSlot = block[3];
    rank = static_cast<std::int8_t>(block[4]);
    readName(block, 5, userName);
    readName(block, 22, aircraftName);
    // rank was read as a signed byte, so a wire value of 200 has become -56 and fails the lower
    // bound.
    return isSlot(playerSlot) && rank >= 0 && rank <= kMaxRank;
}

void InitPlayerDataMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        const std::string_view user = userNameView();
        const std::string_view aircraft = aircraftNameView();
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): InitPlayerData: UName %.*s, AName %.*s, I: %d", slot,
                      static_cast<int>(user.size()), user.data(), static_cast<int>(aircraft.size()), aircraft.data(),
                      playerSlot);
    }
}

void RespawnMsg::writeFields(std::span<std::uint8_t> out) const {
    out[2] = static_cast<std::uint8_t>(kind);
    // A slot of -1 goes out as 0xFF, and the signed cast in readFields restores it.
    out[3] = static_cast<std::uint8_t>(killerSlot);
}

bool RespawnMsg::readFields(std::span<const std::uint8_t> block) {
    kind = static_cast<std::int8_t>(block[2]);
    killerSlot = static_cast<std::int8_t>(block[3]);
    // -1 is the kind of a message left at its default; no sender means anything beyond 2.
    return kind >= -1 && kind <= kCrashedAlone && isSlotOrNone(killerSlot);
}

void RespawnMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Respawn (Type %d, Own: %d)", slot, kind, killerSlot);
    }
}

void CrashedMsg::writeFields(std::span<std::uint8_t> out) const {
    out[2] = static_cast<std::uint8_t>(ownerSlot);
    // Offset 3 is not aligned for a 32-bit number, which is no problem as storeWord works byte by
    // byte.
    storeInt32(out, 3, missileIndex);
}

bool CrashedMsg::readFields(std::span<const std::uint8_t> block) {
    ownerSlot = static_cast<std::int8_t>(block[2]);
    missileIndex = loadInt32(block, 3);
    // Only the slot is judged; missileIndex can come back as any 32-bit value, negative ones
    // included.
    return isSlotOrNone(ownerSlot);
}

void CrashedMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Crashed (Owner %d)", slot, ownerSlot);
    }
}

void PickupMsg::writeFields(std::span<std::uint8_t> out) const {
    TimeStampMsg::writeFields(out);
    storeInt32(out, 5, objectIndex);
}

bool PickupMsg::readFields(std::span<const std::uint8_t> block) {
    (void)TimeStampMsg::readFields(block);
    // The index is taken as it comes, with no range applied here.
    objectIndex = loadInt32(block, 5);
    return true;
}

void PickupMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d, T%d): Pickup No: %d", slot, time, objectIndex);
    }
}

// Pixels go out with the highest byte first, unlike the little-endian integers of the other
// messages: 0xFF102030 is sent as FF 10 20 30. storeWord would reverse that order.
void AvatarLineMsg::writeFields(std::span<std::uint8_t> out) const {
    out[2] = lineNumber;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t argb = pixels[i];
        const std::size_t at = 3 + 4 * i;
        out[at] = static_cast<std::uint8_t>(argb >> 24);
        out[at + 1] = static_cast<std::uint8_t>(argb >> 16);
        out[at + 2] = static_cast<std::uint8_t>(argb >> 8);
        out[at + 3] = static_cast<std::uint8_t>(argb);
    }
}

bool AvatarLineMsg::readFields(std::span<const std::uint8_t> block) {
    lineNumber = block[2];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t at = 3 + 4 * i;
        // The bytes are widened before the shift, since a shift by 24 in plain int could reach the
        // sign bit.
        pixels[i] = (std::uint32_t{block[at]} << 24) | (std::uint32_t{block[at + 1]} << 16) |
                    (std::uint32_t{block[at + 2]} << 8) | block[at + 3];
    }
    // Lines count from 0, so kLines itself is already outside the picture; describe adds 1 for the
    // reader.
    return lineNumber < kLines;
}

void AvatarLineMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Avatar Line %d", slot, lineNumber + 1);
    }
}

void ScoresMsg::writeFields(std::span<std::uint8_t> out) const {
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // The scores follow the header directly, with no time stamp: the first is at byte 2, the
        // second at byte 6. Their order in the array is their order on the wire.
        storeInt32(out, 2 + 4 * i, scores[i]);
    }
}

bool ScoresMsg::readFields(std::span<const std::uint8_t> block) {
    for (std::size_t i = 0; i < scores.size(); ++i) {
        scores[i] = loadInt32(block, 2 + 4 * i);
    }
    return true;
}

void ScoresMsg::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Scores.", slot);
    }
}

}  // namespace net
