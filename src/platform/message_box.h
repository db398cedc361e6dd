// Tells the player in a message box of the system's, for a game started from a desktop, where
// nobody reads standard error. Each box waits until the player closes it. The texts have already
// gone to the log: QEL_MESSAGE_BOX=off leaves them there alone, for a run that nobody watches.
#pragma once

#include <string>
#include <vector>

namespace tova {

class Window;

// Titled as the game's window, and over it when there is one. A box that cannot be shown is passed
// over, as its text is in the log.
void show_message_boxes(const std::string& title, const std::vector<std::string>& texts,
                        const Window* window = nullptr);

}  // namespace tova
