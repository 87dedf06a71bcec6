/*
 * Opens a connection of its own to the X display and answers questions about windows by
 * synchronous requests, each waiting for its reply. The constructor finds the root window, and
 * later queries start from it: a window's top level is found by climbing parents to the root, and
 * its stacking place by finding that top level among the root's children. Each query reads the
 * server afresh, so two calls may see different states. A request that fails gives 0, -1, false,
 * nothing or an empty string.
 */
#include "tests/stacking/x_windows.h"

#include <QStringList>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x_windows {

namespace {

// Replies are malloc'd by xcb.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply may be wrapped as well: unique_ptr calls free only on a non-null pointer, so
// callers just test the result.
template <class Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// The 1 means "only if it exists": a name that no client has interned gives XCB_ATOM_NONE, and
// asking does not create it.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  const auto reply = own(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

Server::Server() {
  int screen_number = 0;
  // xcb_connect returns a connection object even when it fails, so the error has to be asked for;
  // root_ then stays 0 and ok() is false.
  connection_ = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection_)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The display name chooses the screen: for ":0.1" screen_number is 1 and the iterator steps
  // once, from the first root to the second.
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return;
  root_ = it.data->root;
  screen_ = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
}

Server::~Server() {
  // A connection that failed must be disconnected too, since that frees its object.
  if (connection_) xcb_disconnect(connection_);
}

bool Server::ok() const { return connection_ && !xcb_connection_has_error(connection_) && root_ != 0; }

QRect Server::screen() const { return screen_; }

bool Server::window_manager_running() const {
  if (!ok()) return false;
  const auto reply = own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, atom(connection_, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  // The property holds one 32-bit window id, so 4 bytes mean it is set; an absent property still
  // gets a reply, of length 0.
  return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

std::vector<Window> Server::root_children() const {
  const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return {};
  const Window* children = xcb_query_tree_children(tree.get());
  // The ids lie inside the reply, so they are copied out before it is freed on return. X lists
  // children from the bottom of the stack to the top.
  return std::vector<Window>(children, children + xcb_query_tree_children_length(tree.get()));
}

Window Server::parent_of(Window window) const {
  const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
  return tree ? tree->parent : 0;
}

Window Server::top_level(Window window) const {
  if (!ok() || window == 0 || window == root_) return 0;
  // With client 0x30 inside frame 0x20 on the root, the first pass finds parent 0x20 and climbs,
  // the second finds the root and returns 0x20. Sixteen steps bound the climb.
  for (int depth = 0; depth < 16; ++depth) {
    const Window parent = parent_of(window);
    if (parent == 0) return 0;
    if (parent == root_) return window;
    window = parent;
  }
  return 0;
}

int Server::stack_index(Window window) const {
  const Window top = top_level(window);
  if (top == 0) return -1;
  const std::vector<Window> children = root_children();
  const auto at = std::find(children.begin(), children.end(), top);
  // The tree is read again after the climb, so the window may have gone in between; that counts as
  // -1 too.
  return at == children.end() ? -1 : static_cast<int>(at - children.begin());
}

bool Server::viewable(Window window) const {
  if (!ok() || window == 0) return false;
  const auto attributes = own(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<QRect> Server::geometry(Window window) const {
  if (!ok() || window == 0) return std::nullopt;
  const auto size = own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  // The geometry reply places a window relative to its parent, which may be a frame, so only its
  // size is used; the window's own corner (0, 0) is translated to root coordinates for the
  // position.
  const auto at = own(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (!size || !at) return std::nullopt;
  return QRect(at->dst_x, at->dst_y, size->width, size->height);
}

Window Server::transient_for(Window window) const {
  if (!ok() || window == 0) return 0;
  const auto reply = own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
  return *static_cast<const Window*>(xcb_get_property_value(reply.get()));
}

Window Server::focus() const {
  if (!ok()) return 0;
  const auto reply = own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  // The server may also answer with the special values 0 (no focus) or 1 (focus follows the
  // pointer's root), which are not windows.
  return reply ? reply->focus : 0;
}

QString Server::name_of(Window window) const {
  // A frame carries no name: the client inside it does.
  const xcb_atom_t net_name = atom(connection_, "_NET_WM_NAME");
  std::vector<Window> level{window};
  // Searches level by level, the window itself first and then up to three levels below it, so the
  // name nearest the top wins.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (const Window w : level) {
      const auto reply = own(xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, w, net_name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
      if (reply && xcb_get_property_value_length(reply.get()) > 0)
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
      const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr));
      if (!tree) continue;
      const Window* children = xcb_query_tree_children(tree.get());
      next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    level = std::move(next);
  }
  return QString();
}

QString Server::net_wm_name(Window client) const {
  if (!ok()) return QString();
  const auto reply = own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, client, atom(connection_, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr));
  if (!reply) return QString();
  // The length is passed because property bytes carry no terminating zero. An absent property has
  // length 0 and gives an empty string.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

QString Server::wm_name(Window client) const {
  if (!ok()) return QString();
  const auto reply = own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, client, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr));
  if (!reply) return QString();
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  // The type decides the decoding: byte E9 alone is "é" in Latin-1 but malformed as UTF-8.
  if (reply->type == XCB_ATOM_STRING) return QString::fromLatin1(bytes, length);
  if (reply->type == atom(connection_, "UTF8_STRING")) return QString::fromUtf8(bytes, length);
  return QStringLiteral("?");
}

QString Server::describe() const {
  QStringList lines;
  std::vector<Window> children = root_children();
  // The server's order is bottom first; reversed, the topmost window heads the list.
  std::reverse(children.begin(), children.end());
  for (const Window child : children) {
    if (!viewable(child)) continue;
    const std::optional<QRect> at = geometry(child);
    // Leaves out windows at most one pixel wide, as well as those that went away since the list
    // was read.
    if (!at || at->width() <= 1) continue;
    lines << QStringLiteral("0x%1 \"%2\" %3x%4+%5+%6")
                 .arg(child, 0, 16)
                 .arg(name_of(child))
                 .arg(at->width())
                 .arg(at->height())
                 .arg(at->x())
                 .arg(at->y());
  }
  return QStringLiteral("the screen from the top down:\n  ") + lines.join(QStringLiteral("\n  "));
}

}  // namespace x_windows
