// Tells the player in a message box of the system's, for a game started from a desktop, where
// nobody reads standard error. Each box waits until the player closes it, or until the game is
// asked to end from outside (a signal, the console closing), which ends the box with it. The texts
// have already gone to the log: QEL_MESSAGE_BOX=off leaves them there alone, for a run that nobody
// watches.
#pragma once

#include <string>
#include <vector>

namespace tova {

class CloseRequests;
class Window;

// Titled as the game's window, and over it when there is one. Gives back the texts that no box
// could show, such as where the system has no way of showing one: the reason is logged as an
// error, as the texts are, and the caller may show them otherwise. Once `closing` is requested no
// box is shown, and one that is up is closed.
std::vector<std::string> show_message_boxes(const std::string& title,
                                            const std::vector<std::string>& texts,
                                            const Window* window = nullptr,
                                            const CloseRequests* closing = nullptr);

// Closes the message boxes that are up, for a request to end that the system hands another
// thread. Safe on any thread.
void close_message_boxes();

}  // namespace tova
