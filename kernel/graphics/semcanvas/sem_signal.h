#pragma once
// The path-diagram builder's signals to its model: each user action becomes
// one Kavu line, kavu: sg__global.signal("name", "verb", `"argument"',
// "description"), queued in the keyboard ring for the interpreter to run
// when it next reads input. The senders of the canvas and of the tool
// buttons, and the bridge's debug and certification levels.
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/sem.h"

struct cls_item;
struct gr_device;

// The bridge's debug level (0..4): 2 and 4 echo each _sedi line, 3 and 4
// let the queued signal lines be seen. The certification flag (0 or 1).
extern int32_t sedi_debug;
extern uint8_t sedi_cert;
// Whether the builder frame was enabled before the busy cursor disabled it.
extern uint8_t sedi_window_was_enabled;



// The longest command line: 129 times maxvar plus 216 bytes.
int64_t sem_line_limit();
// The statement a signal becomes (without the hidden marker and the
// carriage return): every part escaped by the quoting rule
// (kernel/interp/core/cmd_quote.h), so that the line's macro expansion
// gives it back as it is. False, with out untouched, when a part holds a
// control byte other than the tab and the line-break byte 26, or byte
// 0xFF, when the name, verb or description holds a double quote, or when
// compound quotes do not hold the argument.
bool sem_signal_compose(const char *name, const char *verb, const char *arg, const char *desc, std::string *out);
// Queues a signal (the argument trimmed of blanks first). With typed set
// (the text came from the user) a refusal prints why; otherwise nothing is
// ever printed, but without the model (below): a signal with no builder
// name ("New", "Open") is refused with a message, and so is the first
// edit of a diagram opened without the model (its later ones quietly).
int semgui_signal(const char *name, const char *verb, const char *arg, const char *desc, bool typed = false);

// The model objects are there: the Kavu global sg__global holds an
// object (a class or structure instance) that signals can reach.
bool sem_model_present();
// The message of a builder without its model, for what could not be done
// (printed as an error).
void sem_model_missing(const std::string &what);
// An empty diagram in a builder window of its own, for a builder without
// its model: named "Untitled" (then "Untitled1", ...); null when no device
// could be had. Its edits are refused rather than sent to no model.
gr_device *sem_open_empty_diagram();

// The signals of the canvas and the tool buttons; each takes the builder's
// device and uses its name.
int sedi_tool_command(gr_device *dev);
int sedi_estmode_signal(gr_device *dev);
int sedi_add_object_signal(gr_device *dev, int x1, int y1, int x2, int y2, int a, int b);
int sedi_add_composite_signal(gr_device *dev, int x, int y);
int sedi_add_area_signal(gr_device *dev, int x1, int y1, int x2, int y2);
int sedi_move_selection_signal(gr_device *dev, double dx, double dy);
int sedi_curvature_signal(gr_device *dev, int handle, int connector, int x, int y);
int sedi_move_attachment(gr_device *dev, int endpoint, double angle);
int sedi_move_endpoint_signal(gr_device *dev, double position);
// "New" with an empty builder name; "GroupID" with the number.
int semgui_signal_new();
int semgui_group(gr_device *dev, int group);
// "Selected" with the numbers, each after a blank, while the text stays
// below the line limit.
int semgui_send_selection(gr_device *dev, const int32_t *numbers, int count);

// "SetVariable" with a typed variable term: a non-empty text is first
// checked and put in canonical form (a stripe term in estimation mode 1, a
// plain variable otherwise); a refused one brings up the invalid-name box
// and nothing is sent. And with a name (a prefix and a full stop before it
// when a prefix is given) that must be a valid name without blanks.
int semgui_set_variable(gr_device *dev, const char *text);
int semgui_signal_var(gr_device *dev, const char *name, const char *prefix);

// Table D: the word of a tool code ("" for another code), and the code of
// a word (0 for another word).
const char *sedi_tool_word(int tool);
int sedi_tool_code(const std::string &word);

// The model's settings: isexog holds the integer 1; isexog is absent, no
// text or the integer 0; familylink is "multinomial logit".
bool semgui_isexog();
// The text of an item that is a string (null for any other); the text of
// the member of the model's settings or style arrays that a class-system
// path reaches, when it holds a string (the item itself comes from
// cls_find_followed).
const char *semgui_item_string(cls_item *it);
const char *semgui_setting_string(const char *path);
// The elements of the array that a class-system path reaches, as texts (an
// element that is no string gives "" and false in is_string; either may be
// null): 1, 0 when the path reaches an item that is no array (nothing
// added), -1 when it reaches nothing.
int semgui_array_texts(const char *path, std::vector<std::string> *out, std::vector<bool> *is_string);
bool semgui_isexog_zero();
bool semgui_familylink();