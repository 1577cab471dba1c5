// Where a file's result goes: beside its source, or in a chosen folder, as
// "<name>_改写.txt"; when that is taken and the writer chose another name,
// "<name>_改写(2).txt", "(3)", ... up to the first free one.
#pragma once

#include <filesystem>
#include <functional>

namespace workspace::batch {

// `number` 1 gives "<stem>_改写.txt", 2 and up "<stem>_改写(<number>).txt"; `stem` is the
// source's name without its last extension. An empty `output_folder` means the source's own.
std::filesystem::path output_path(const std::filesystem::path& source, const std::filesystem::path& output_folder,
                                  int number = 1);

// The first numbered name from 2 on that `taken` says is free; the unnumbered name's path
// when none is free below 1000.
std::filesystem::path first_free_numbered_path(const std::filesystem::path& source,
                                               const std::filesystem::path& output_folder,
                                               const std::function<bool(const std::filesystem::path&)>& taken);

// What the writer chose for an output that is there already.
enum class ExistingOutput { Ask, Overwrite, Skip, SaveNumbered };

}  // namespace workspace::batch
