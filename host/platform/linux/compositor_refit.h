// Refits of the strip window around each map, so that a compositor which
// draws shadows drops the one it may have given the clear window.
#pragma once

#include "platform/linux/linux_shell_impl.h"

namespace sorvane {

// Resizes the window a pixel and back right behind each map request.
void refit_behind_maps(LinuxShell::Impl& impl);
// After a map under a window manager (frame_xids set): the frame made a pixel
// narrower through the size hints, put back once the manager has done it.
void refit_frame(LinuxShell::Impl& impl);
// A configure of the window at its width in GTK's pixels: the narrowed one
// ends the refit.
void refit_configured(LinuxShell::Impl& impl, int width);
// Puts the hints back (and the size, unless GTK sets a new one); narrowed
// when the manager did narrow the frame.
void finish_refit(LinuxShell::Impl& impl, bool narrowed, bool restore_size = true);

}  // namespace sorvane
