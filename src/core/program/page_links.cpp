// Link commands of the program's pages and the navigation rules of the HTML view.
#include "program/page_links.h"

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "program/what_to_do.h"

namespace qv {
namespace {

std::array<LinkHandler, 2>& Handlers() {
  static std::array<LinkHandler, 2> handlers;
  return handlers;
}

bool IsReadable(std::string_view path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return in.is_open();
}

}  // namespace

LinkHandler SetLinkHandler(LinkHandlerSlot slot, LinkHandler handler) {
  LinkHandler& held = Handlers()[static_cast<std::size_t>(slot)];
  LinkHandler previous = std::move(held);
  held = std::move(handler);
  return previous;
}

bool OfferPageLink(std::string_view link) {
  const std::size_t hash = link.rfind('#');
  if (hash == std::string_view::npos) return false;
  const std::string_view command = link.substr(hash);
  if (HandleMenuLink(command)) return true;
  // A handler may replace the handlers while it runs (a page it closes takes its own away), so
  // each is called through a copy.
  for (std::size_t i = 0; i < Handlers().size(); ++i) {
    const LinkHandler handler = Handlers()[i];
    if (handler && handler(command)) return true;
  }
  return false;
}

Navigation BeforeNavigate(std::string_view address, std::string_view shownDocument) {
  Navigation decision = Navigation::Follow;
  if (!address.empty() && address.back() == '!') decision = Navigation::BangEnding;

  std::optional<std::string_view> file;
  if (const std::size_t scheme = address.find("file://"); scheme != std::string_view::npos)
    file = address.substr(scheme + 7);
  else if (address.starts_with('/'))
    file = address;
  if (file) {
    file = file->substr(0, file->find('#'));
    if (decision == Navigation::Follow && !EqualsNoCase(*file, shownDocument) && !IsReadable(*file))
      decision = Navigation::MissingFile;
  }

  // Offered in any case: a menu link ends with "!" and must still reach its handler.
  if (OfferPageLink(address) && decision == Navigation::Follow) decision = Navigation::Handled;
  return decision;
}

}  // namespace qv
