// cli_play_elsewhere.cpp: sfxhost play where windows cannot be drawn as text
// (the real windows of Windows): a refusal, in place of cli_play.cpp.
#include <stdio.h>

#include "cli_play.h"

namespace cli {

int Play(const std::string&, const std::string&, const std::string&) {
    fprintf(stderr,
            "sfxhost: play draws the form and the picker as text, which needs the Linux "
            "system layer; on this target use sfxhost run with a scenario\n");
    return 2;
}

}  // namespace cli
