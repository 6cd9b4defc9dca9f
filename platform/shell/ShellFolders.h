#pragma once
// Special folders by the shell's folder numbers, on the XDG base directories.
#include <QString>

namespace shell {

// Shell folder numbers the code may ask for.
enum SpecialFolder : int {
    sfDesktop = 0,           // desktop (user-dirs)
    sfPersonal = 5,          // documents (user-dirs)
    sfMyMusic = 13,          // music (user-dirs)
    sfMyVideo = 14,          // videos (user-dirs)
    sfDesktopDirectory = 16, // desktop (user-dirs)
    sfFonts = 20,            // $XDG_DATA_HOME/fonts
    sfAppData = 26,          // per-user application data: $XDG_DATA_HOME
    sfLocalAppData = 28,     // $XDG_DATA_HOME as well
    sfInternetCache = 32,    // $XDG_CACHE_HOME
    sfMyPictures = 39,       // pictures (user-dirs)
    sfProfile = 40,          // $HOME
};

// The folder's path without a trailing "/"; empty for a number not listed above. An
// XDG variable that is unset, empty or not an absolute path gives its usual default.
QString specialFolderPath(int folder);

// $XDG_DATA_HOME, or ~/.local/share.
QString dataHome();

} // namespace shell
