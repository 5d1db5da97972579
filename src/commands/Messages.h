#pragma once

// Everything the program tells the user in a message box, by what happened, and the one
// table that says how: text, caption and buttons. The layers that meet a failure return
// what happened; the commands decide what is shown, in the order it happened.

#include <span>
#include <string>
#include <string_view>

#include "platform/Services.h"

namespace pelmora {

enum class Failure {
  // The system reports a platform that is neither the Windows 95 family nor NT.
  UnknownPlatform,
  // The data folder is not there and could not be made.
  DataFolderNotMade,
  // A slot file could not be written; the slot is as it was.
  SlotNotWritten,
  // A slot file does not begin as one.
  SlotHeaderWrong,
  // A slot file could not be opened, or ended before its last record.
  SlotNotRead,
  // No desktop was found, or its icons could not be read.
  DesktopUnreadable,
  // The shell did not answer in time.
  DesktopNotAnswering,
  // The desktop arranges its icons itself, so a load would be undone at once.
  DesktopArrangesItself,
};

struct UserMessage {
  std::string_view text;
  std::string_view caption;
  MessageButtons buttons = MessageButtons::Ok;
};

// The message for a failure.
const UserMessage& MessageFor(Failure failure);

// The exception display's two boxes, captioned with the application title: the first line
// of every error that reached the window (ErrorDisplayText puts the error's own text after
// it), and the text of an error that carries none, not even one that says what happened.
const UserMessage& ErrorDisplayMessage();
const UserMessage& UnknownErrorMessage();

// Every message box the program can show: the failures' messages, in the order of Failure,
// then the exception display's two.
std::span<const UserMessage> EveryMessage();

// Shows the message for a failure and waits until the user has closed it.
void Tell(UserServices& user, Failure failure);

// The exception display's text for an error that reached the window: what happened, in
// the program's own words, then the error's own text (technical, and mostly English) as
// its detail. An error without a text of its own gets the first line alone.
std::string ErrorDisplayText(std::string_view detail);

}  // namespace pelmora
