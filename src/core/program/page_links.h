// Link commands: the pages the program writes use links whose target holds "#" as commands
// rather than addresses. The HTML view offers every followed link here before navigating.
#pragma once

#include <functional>
#include <string_view>

namespace qv {

// Handles one link command (the text from the last "#", the "#" included); true when it took
// the command.
using LinkHandler = std::function<bool(std::string_view command)>;

// The handlers after the menu's, in the order they are asked.
enum class LinkHandlerSlot { Zoom, Preferences };

// Installs handler in its slot (an empty handler clears the slot) and returns the one it
// replaced.
LinkHandler SetLinkHandler(LinkHandlerSlot slot, LinkHandler handler);

// Offers the text from the last "#" of link to the link commands in turn: the what-to-do menu,
// the zoom panel, the preferences editor; the first that takes it ends the search. False when
// the link has no "#" or no handler took it.
bool OfferPageLink(std::string_view link);

// What the HTML view does with an address it is about to show. Every address is offered to
// OfferPageLink, whatever else cancels it; the result names the first reason to stay.
enum class Navigation {
  Follow,       // show the address
  BangEnding,   // the address ends with "!": a command link, never an address
  MissingFile,  // a local file other than the one shown, which cannot be read
  Handled,      // a link command took it
};

// Decides on address (Windows-1255) while shownDocument (a local path, or empty) is shown.
// A local address is a path starting with "/" or one holding "file://"; its part from the first
// "#" is not part of the file name. Files are compared with the shown one ignoring ASCII case.
Navigation BeforeNavigate(std::string_view address, std::string_view shownDocument);

}  // namespace qv
