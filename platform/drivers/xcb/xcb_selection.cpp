// The CLIPBOARD and PRIMARY selections, as ICCCM has them: owned by a
// window of ours that is never shown, our text given to every program that
// asks (as UTF-8 or Latin-1, a large text a piece at a time through INCR),
// and another owner's text read on a paste, waiting a second at most for
// each answer while the events in between are kept for the loop.
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/cp437.h"
#include "drivers/xcb/xcb_host.h"

namespace platform::xcb {

namespace {
using steady = std::chrono::steady_clock;

// Texts larger than this go a piece at a time, in pieces of this size.
constexpr size_t incr_above = 256 * 1024;
constexpr size_t incr_piece = 64 * 1024;
// A reader that has not taken a piece for this long is not coming back.
constexpr auto incr_abandoned = std::chrono::seconds(10);
constexpr int answer_ms = 1000;

std::string utf8_from_latin1(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

std::string latin1_from_utf8(std::string_view utf8) {
    std::string out;
    for (char32_t c : utf8_code_points(utf8)) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

XcbDriver::Selection* XcbDriver::selection(xcb_atom_t name) {
    return name == clipboard_.name ? &clipboard_ : name == primary_.name ? &primary_ : nullptr;
}

void XcbDriver::own(Selection& s, std::string_view utf8) {
    if (gone()) return;
    s.text = utf8;
    s.owned = true;
    xcb_set_selection_owner(c_, keeper_, s.name, last_time_);
    xcb_flush(c_);
}

void XcbDriver::set_clipboard_text(std::string_view utf8) { own(clipboard_, utf8); }
void XcbDriver::set_primary_selection(std::string_view utf8) { own(primary_, utf8); }

// A requestor that names no property is an old one: the target is the
// property.
void XcbDriver::selection_request(const xcb_selection_request_event_t& r) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = XCB_NONE;
    Selection* s = selection(r.selection);
    xcb_atom_t property = r.property ? r.property : r.target;
    if (s && s->owned && r.owner == keeper_ && answer(r, r.target, property, *s)) n.property = property;
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c_);
}

bool XcbDriver::answer(const xcb_selection_request_event_t& r, xcb_atom_t target, xcb_atom_t property,
                       Selection& s) {
    if (target == a_.targets) {
        uint32_t targets[] = {a_.targets, a_.utf8_string, a_.text_plain_utf8, a_.text, XCB_ATOM_STRING};
        change_property(r.requestor, property, XCB_ATOM_ATOM, 32, std::size(targets), targets);
        return true;
    }
    std::string data;
    xcb_atom_t type = target;
    if (target == a_.utf8_string || target == a_.text_plain_utf8 || target == a_.text) {
        data = s.text;
        if (target == a_.text) type = a_.utf8_string;
    } else if (target == XCB_ATOM_STRING) {
        data = latin1_from_utf8(s.text);
    } else {
        return false;
    }
    if (data.size() <= incr_above) {
        change_property(r.requestor, property, type, 8, data.size(), data.data());
        return true;
    }
    // The reader deletes the property to ask for each piece; what it
    // abandoned is dropped.
    auto now = steady::now();
    std::erase_if(incr_, [&](const IncrSend& i) {
        return now - i.last > incr_abandoned || (i.requestor == r.requestor && i.property == property);
    });
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &events);
    uint32_t size = static_cast<uint32_t>(data.size());
    change_property(r.requestor, property, a_.incr, 32, 1, &size);
    incr_.push_back({r.requestor, property, type, std::move(data), 0, false, now});
    return true;
}

void XcbDriver::incr_progress(const xcb_property_notify_event_t& p) {
    if (p.state != XCB_PROPERTY_DELETE) return;
    auto it = std::find_if(incr_.begin(), incr_.end(),
                           [&](const IncrSend& i) { return i.requestor == p.window && i.property == p.atom; });
    if (it == incr_.end()) return;
    if (it->done) {
        uint32_t none = 0;
        xcb_change_window_attributes(c_, it->requestor, XCB_CW_EVENT_MASK, &none);
        incr_.erase(it);
        return;
    }
    size_t n = std::min(incr_piece, it->data.size() - it->sent);
    change_property(it->requestor, it->property, it->type, 8, n, it->data.data() + it->sent);
    it->sent += n;
    it->done = n == 0;  // the empty piece ends it
    it->last = steady::now();
    xcb_flush(c_);
}

template <typename Match>
xcb_generic_event_t* XcbDriver::await(int ms, Match match) {
    xcb_flush(c_);
    auto end = steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if (match(e)) return e;
            deferred_.push_back(e);
        }
        if (xcb_connection_has_error(c_)) return nullptr;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count();
        if (left <= 0) return nullptr;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

std::string XcbDriver::read_selection(xcb_atom_t sel, xcb_atom_t target, bool& refused) {
    refused = false;
    xcb_atom_t property = a_.orvane_selection;
    xcb_delete_property(c_, keeper_, property);
    xcb_convert_selection(c_, keeper_, sel, target, property, last_time_);
    xcb_generic_event_t* e = await(answer_ms, [&](xcb_generic_event_t* ev) {
        auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
        return (ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY && n->requestor == keeper_ && n->selection == sel;
    });
    if (!e) return {};
    refused = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_NONE;
    std::free(e);
    if (refused) return {};
    auto take = [&](xcb_atom_t& type) {
        std::string out;
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, keeper_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF), nullptr);
        if (!r) return out;
        type = r->type;
        out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   static_cast<size_t>(xcb_get_property_value_length(r)));
        std::free(r);
        return out;
    };
    xcb_atom_t type = XCB_NONE;
    std::string text = take(type);
    if (type != a_.incr) return text;
    // The deletion asked for the first piece; an empty one ends it.
    text.clear();
    for (;;) {
        e = await(answer_ms, [&](xcb_generic_event_t* ev) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            return (ev->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && p->window == keeper_ &&
                   p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!e) return {};
        std::free(e);
        std::string piece = take(type);
        if (piece.empty()) return text;
        text += piece;
    }
}

// Our own text without asking the server; another program's as UTF-8, or
// as Latin-1 from one that has only that.
std::string XcbDriver::clipboard_text() {
    if (gone()) return {};
    if (clipboard_.owned) return clipboard_.text;
    auto* owner = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_.name), nullptr);
    bool someone = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (!someone) return {};
    bool refused = false;
    std::string text = read_selection(clipboard_.name, a_.utf8_string, refused);
    if (refused) text = utf8_from_latin1(read_selection(clipboard_.name, XCB_ATOM_STRING, refused));
    return text;
}

}  // namespace platform::xcb
