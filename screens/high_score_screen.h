#pragma once
// The service's world table of pilots, fifteen rows a page, the logged-in pilot's own row
// in green. Arrow buttons page by fifteen rows, a button jumps to the page around the
// pilot's own place, a button without text leaves. Each page is one service request,
// started only once the last page change is kRefreshDelayMs old, so holding an arrow
// pages through the table without a request per page. Construct, run, delete.
//
// Threads: the screen lives on the main thread; only its request's worker runs beside it.
// The screen polls the request each update, joins it once it has ended, and cancels and
// joins it at a page change, at load and when the screen is deleted.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/screen.h"
#include "net/web_request.h"
#include "screens/service_address.h"

namespace screens {

inline constexpr int kHighScoreRows = 15;

// One row of a table page as the service sends it: "name=score".
struct HighScoreRow {
    std::string name;
    std::optional<std::string> score;  // none: the line had no '='
    bool operator==(const HighScoreRow&) const = default;
};
using HighScoreRows = std::array<std::optional<HighScoreRow>, kHighScoreRows>;

// The rows of a table page reply: line 1 is not read, then one line per row, at most
// fifteen. A line's name ends at its first '=', its score at the next '=' or the line's
// end. An empty line, and every row past the reply's last line, is no row. The reply
// ends at its first NUL byte.
[[nodiscard]] HighScoreRows highScoreRows(std::string_view reply);

// The pilot's table position from an own-position reply: the decimal number at the start
// of line 2 (0 when the line holds none; held within the int32 range). None when the
// reply has no line feed.
[[nodiscard]] std::optional<std::int64_t> ownPositionFromReply(std::string_view reply);

class HighScoreScreen : public app::Screen {
public:
    static constexpr std::int32_t kFirstRowMin = 1;
    static constexpr std::int32_t kFirstRowMax = 49986;  // the last page ends at place 50000
    static constexpr std::int32_t kRefreshDelayMs = 1500;
    static constexpr std::int32_t kRequestTimeoutMs = 15000;
    // The most of a reply the screen reads.
    static constexpr std::size_t kMaxReplyBytes = 4096;
    static constexpr std::uint32_t kRowColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t kOwnRowColour = 0xFF00FF00u;
    static constexpr std::uint32_t kOwnRowShadow = 0xFF003300u;
    static constexpr std::uint32_t kStatusColour = 0xFFFF0000u;

    // pilotUserName: the logged-in pilot, whose row is green and whose place the own-position
    // button asks for.
    HighScoreScreen(ServiceAddress service, std::string pilotUserName);
    ~HighScoreScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    // The screen's time is not reset here: load starts the first request.
    void begin() override;
    void keys() override;
    void update() override;
    void render() override;

    // A table page request after delayMs: the page moves into the table's range, a
    // request in flight is dropped, and the rows show their places with no names.
    void scheduleHighScoreRefresh(std::int32_t delayMs);
    // Starts the pending request once the delay has passed and none is in flight.
    void startHighScoreRequest();
    void parseHighScoreList(std::string_view reply);
    // Moves the page so that the pilot's own row is its eighth and fetches it at once.
    void parseOwnPosition(std::string_view reply);

    // Changes the table position of the top row; takes effect at the next refresh.
    void setFirstRow(std::int32_t row) { topRow = row; }

    [[nodiscard]] std::int32_t firstRow() const { return topRow; }
    [[nodiscard]] bool requestPending() const { return pending; }
    [[nodiscard]] bool wantsList() const { return listWanted; }
    [[nodiscard]] bool wantsOwnPosition() const { return ownPositionWanted; }
    [[nodiscard]] std::int32_t delayCounterMs() const { return sinceChangeMs; }
    [[nodiscard]] bool requestInFlight() const { return request != nullptr; }
    [[nodiscard]] const ServiceAddress& service() const { return address; }
    [[nodiscard]] const std::string& pilotUserName() const { return pilot; }

    // None before load and after release; row 0..14.
    [[nodiscard]] gui::TextLabel* positionLabel(int row) const;
    [[nodiscard]] gui::TextLabel* nameLabel(int row) const;
    [[nodiscard]] gui::TextLabel* scoreLabel(int row) const;
    [[nodiscard]] gui::Button* upButton() const { return up.get(); }
    [[nodiscard]] gui::Button* downButton() const { return down.get(); }
    [[nodiscard]] gui::Button* ownPositionButton() const { return ownPosition.get(); }
    // The screen's own back button over the picture (the standard one is not shown).
    [[nodiscard]] gui::Button* leaveButton() const { return leave.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }

private:
    enum class RequestKind { List, OwnPosition };

    void makeElements();
    void pageBy(std::int32_t rows);
    void dropRequest();
    [[nodiscard]] std::optional<std::string> requestPath(RequestKind kind) const;
    void pollRequest();
    void showRow(int row, const std::optional<HighScoreRow>& entry);

    ServiceAddress address;
    std::string pilot;
    std::array<std::unique_ptr<gui::TextLabel>, kHighScoreRows> positions;
    std::array<std::unique_ptr<gui::TextLabel>, kHighScoreRows> names;
    std::array<std::unique_ptr<gui::TextLabel>, kHighScoreRows> scores;
    std::unique_ptr<gui::Button> up;
    std::unique_ptr<gui::Button> down;
    std::unique_ptr<gui::Button> ownPosition;
    std::unique_ptr<gui::Button> leave;
    std::unique_ptr<gui::TextLabel> status;
    std::unique_ptr<net::WebRequest> request;
    // What the request in flight asked for: a page change may have switched the wanted
    // kind since it started, and its reply is read as what it is.
    RequestKind inFlightKind = RequestKind::List;
    std::int32_t topRow = kFirstRowMin;
    bool pending = false;
    bool listWanted = true;
    bool ownPositionWanted = false;
    std::int32_t sinceChangeMs = 0;
};

}  // namespace screens
