#pragma once
// Lets wx's file system read inside zip archives, which help books are. Once per program.
namespace nq::ui {
void ensureArchiveHandler();
}
