// Folders a test makes for itself and removes again.
#pragma once

#include <string>

// A new, empty folder in the temporary folder, named after NAME, this process and a count,
// removed with everything in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Windows path, no trailing backslash.
  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "\\" + name; }
  // An empty file, or one holding the text; throws std::runtime_error when it cannot.
  void AddFile(const std::string& name, const std::string& text = "") const;
  void AddFolder(const std::string& name) const;
  // A file's bytes; empty when it does not exist.
  std::string FileText(const std::string& name) const;
  bool Holds(const std::string& name) const;

 private:
  std::string path_;
};

// Makes a folder the current one for a scope; processes started meanwhile inherit it.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  bool Entered() const { return entered_; }

 private:
  std::string previous_;
  bool entered_ = false;
};
