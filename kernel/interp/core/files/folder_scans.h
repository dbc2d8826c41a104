// Files collected from whole folders rather than found by name: the Java
// archives of the class paths of the Java virtual machine and of javacall,
// the business-calendar files along the ado-path, and (in adopath.cpp) the
// interface-text files. Names are kept as the folder lists them; the
// extension (the text after the last "." among a name's last 14
// characters) is compared without regard to case. Folders that cannot be
// listed add nothing; nothing here prints.
#pragma once
#include <functional>
#include <string>
#include <vector>

constexpr size_t CLASSPATH_MAX = 512000;     // bytes of a class path, terminator included
constexpr size_t BCAL_LIST_MAX = 1024;       // names a calendar list keeps
constexpr size_t BCAL_FOLDER_MAX = 1023;     // names taken from one folder
constexpr size_t BCAL_NAME_MAX = 128;        // characters a calendar name keeps

// Calls each(name) for every file (not folder) of the folder whose
// extension equals ext (with its dot) without regard to case, in listing
// order; each returns 0 to go on or a code that ends the walk and is
// returned. An empty folder name means "."; a name longer than 5,286
// bytes, or a folder that cannot be listed, calls nothing (0).
int folder_each_file(const std::string &folder, const char *ext, const std::function<int(const std::string &)> &each);

// Appends every .jar file of the folder as its full path and ";" to the
// class path, the folder itself first when add_folder is set. 0, or 5001
// when the class path would pass CLASSPATH_MAX or a path 5,285 characters.
int jar_list_folder(const std::string &folder, std::string &classpath, bool add_folder);
// Appends the first file of the folder whose name equals wanted (compared
// in lower case) and sets *found. 0 or 5001.
int jar_find_in_folder(const std::string &folder, std::string &classpath, const std::string &wanted, bool *found);
// The class path of javacall: each of the ";"-separated names found in the
// first ado-path folder (or its "jar" subfolder) that holds it; with all
// set and no names, every folder, its .jar files, its "jar" subfolder and
// its .jar files. 0 or 5001.
int jar_find_along_adopath(std::string &classpath, const char *names, bool all);
// The class path of the Java virtual machine: the .jar files of the
// installation's "utilities" folder and of its "jar" subfolder. 0 or 5001.
int jvm_classpath_build(std::string &classpath);
// The names (without extension, cut to 128 characters) of the business
// calendar files of every ado-path folder and of its subfolders a to z,
// sorted, each once, at most 1,024. Returns their number.
int adopath_list_bcal(std::vector<std::string> &names_out);
