// The host's one shared record. Each part has its own lock; the six flags are
// atomics. Lock order: last_drag_move is only ever taken inside drag_started
// or programmatic_move, and no other two locks are held at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/window_types.h"
#include "platform/mutex.h"

namespace sorvane {

struct AppState {
  AppState(std::string dir, WindowLayout initial) : data_dir(std::move(dir)), layout(std::move(initial)) {}

  const std::string data_dir;

  Mutex hit_mask_mu;
  HitMask hit_mask GUARDED_BY(hit_mask_mu);

  Mutex layout_mu;
  WindowLayout layout GUARDED_BY(layout_mu);

  Mutex drag_started_mu;
  std::optional<int64_t> drag_started GUARDED_BY(drag_started_mu);  // monotonic ms

  Mutex programmatic_move_mu;
  std::optional<std::pair<int32_t, int32_t>> programmatic_move GUARDED_BY(programmatic_move_mu);

  Mutex last_drag_move_mu ACQUIRED_AFTER(drag_started_mu, programmatic_move_mu);
  std::optional<int64_t> last_drag_move GUARDED_BY(last_drag_move_mu);  // monotonic ms
  // When the poller first saw the button up in the current drag.
  std::optional<int64_t> drag_released GUARDED_BY(last_drag_move_mu);  // monotonic ms

  Mutex toggle_item_mu;
  std::optional<std::string> toggle_item GUARDED_BY(toggle_item_mu);  // tray item id

  // The corrupt copy this run's "load_game" made, until the page takes the notice.
  Mutex save_notice_mu;
  std::optional<std::string> kept_save_aside GUARDED_BY(save_notice_mu);

  std::atomic<bool> fitted{false};
  std::atomic<bool> hidden_by_user{false};
  std::atomic<bool> hidden_for_fullscreen{false};
  std::atomic<bool> hide_on_fullscreen{true};
  std::atomic<bool> quitting{false};
  std::atomic<bool> tracking{true};

  // The tray exists, and it shows the updater's "update" entry.
  std::atomic<bool> tray_built{false};
  std::atomic<bool> tray_update_entry{false};
};

}  // namespace sorvane
