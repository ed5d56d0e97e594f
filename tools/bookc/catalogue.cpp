// The pictures and sounds that the reader ships (resources/pictures/bmp and
// resources/sounds/wav), each with what it shows or sounds like. A test keeps this table
// and those folders the same, and docs/book-format.md lists it.

#include "tools/bookc/catalogue.h"

namespace bookc {

// Holds the reader's pictures and sounds as two constant tables and answers look-ups in them by
// bitmap id or by sound name. A look-up walks its table from the top and hands back a pointer to
// the matching row, or null, so a caller copies nothing and frees nothing. The checker in
// check.cpp leans on the null: a book's picture or sound row that finds no match here earns a
// warning. The rows are constant and last as long as the program, so a returned pointer can be
// kept.
const ShippedPicture kShippedPictures[] = {
    {1100, 159, 134, 8, "a small moor emblem"},
    {1107, 40, 22, 24, "icon bar face: R"},
    {1108, 40, 22, 24, "icon bar face: i"},
    {1109, 40, 22, 24, "icon bar face: left"},
    {1110, 40, 22, 24, "icon bar face: left2"},
    {1111, 40, 22, 24, "icon bar face: right2"},
    {1112, 40, 22, 24, "icon bar face: ?"},
    {1113, 40, 22, 24, "icon bar face: left (disabled)"},
    {1114, 40, 22, 24, "icon bar face: left2 (disabled)"},
    {1115, 40, 22, 24, "icon bar face: right2 (disabled)"},
    {1703, 320, 260, 24, "the Bog Warden rising from the moss"},
    {1704, 320, 260, 24, "the Hollow Tower, black against the sky"},
    {1705, 225, 150, 24, "the Quillmoor authors mark: a heron quill over a moor"},
    {1706, 227, 184, 24, "the title picture: the tor and the Scriptorium in mist"},
    {1707, 320, 260, 24, "the map table with a torn map"},
    {1708, 320, 260, 24, "the tinker's cart open: jars full of glowing names"},
    {1709, 320, 260, 24, "a blank page"},
    {1710, 320, 260, 24, "the waterfall"},
    {1711, 320, 260, 24, "fog swallowing the path"},
    {1712, 320, 260, 24, "Tuck carrying a golden letter in his beak"},
    {1713, 320, 260, 24, "the Stone Listeners, a ring of standing stones"},
    {1714, 320, 260, 24, "a brass key lying in moss"},
    {1715, 320, 260, 24, "the Scriptorium on the tor, seen from below"},
    {1716, 320, 260, 24, "the Lantern on its hook"},
    {1717, 320, 260, 24, "Old Sedge the ferryman in his punt"},
    {1718, 320, 260, 24, "Grandmother Marra in the fog, fading"},
    {1719, 22, 22, 24, "a tiny lantern"},
    {1720, 320, 260, 24, "Wren at the window with Tuck the jackdaw on the sill"},
    {1721, 320, 260, 24, "the village green and the Moot Bell tower"},
    {1722, 320, 260, 24, "the Heron Quill in its case"},
    {1723, 320, 260, 24, "Robin the miller's lad sitting on a wall"},
    {1724, 320, 260, 24, "the Blotter, a tall shadow of spilled ink"},
    {1725, 16, 9, 8, "a tiny quill"},
    {1726, 320, 260, 24, "Sorrow Mere: dark water and reeds"},
    {1727, 320, 260, 24, "a round door in the side of a hill"},
    {1728, 320, 260, 24, "the riddle stone with carved letters"},
    {1729, 320, 260, 24, "Inkwell village at dawn, fog on the rooftops"},
    {1730, 320, 260, 24, "Wren writing in the Ledger with the shining quill"},
    {1731, 320, 260, 24, "the island of herons at dusk"},
    {1732, 320, 260, 24, "the hawthorn tree hung with ribbons"},
    {1733, 320, 260, 24,
     "the forgetful bridge: the river running over the road, the bridge beside it"},
    {1734, 320, 260, 24, "the old library cave behind the waterfall"},
    {1735, 320, 260, 24, "lantern moths swirling at night"},
    {1736, 320, 260, 24, "a storm over the tor"},
    {1737, 320, 260, 24, "the mill with its stopped wheel"},
    {1738, 320, 260, 24, "the heather path under a grey sky"},
    {1739, 320, 260, 24, "the Moot Bell ringing at midnight"},
    {1740, 320, 260, 24, "the well of echoes"},
    {1741, 320, 260, 24, "the mere at night with drowned lanterns"},
    {1742, 320, 260, 24, "Grandmother Marra's study: empty chair, open book, cold tea"},
    {1743, 320, 260, 24, "the sunken causeway"},
    {1744, 320, 260, 24, "a grey heron in flight"},
    {1745, 320, 260, 24, "the crossroads signpost with blank arms"},
    {1746, 320, 260, 24, "a fox in the heather"},
    {1747, 320, 260, 24, "Ada Flint the tinker and her cart of jars"},
    {1748, 320, 260, 24, "stepping stones across a stream"},
    {1749, 320, 260, 24, "the village at sunrise, everyone together"},
    {1750, 320, 260, 24, "the fog bank rolling over the moor"},
    {1751, 320, 260, 24,
     "inside the Scriptorium: the Great Ledger on its lectern, pages going blank"},
    {1752, 320, 260, 24, "the peat cutter's hut"},
};
// The row count is worked out from the array's size in bytes, so adding a row needs no second
// edit; with the rows above it comes to 60. It has to be computed here, because the header
// declares the array without a bound and sizeof cannot be applied to it there.
const int kShippedPictureCount = sizeof kShippedPictures / sizeof kShippedPictures[0];

// Rows stay in alphabetical order, as the header promises, although the look-up below would find a
// name in any order. A name carries neither folder nor extension: BELL_TOLL stands for
// BELL_TOLL.wav. The length in brackets is part of the text for people, not a value that the code
// reads.
const ShippedSound kShippedSounds[] = {
    {"BELL_TOLL", "one stroke of a large bell (3 s)"},
    {"BLOTTER_THEME", "music: a low, menacing theme for the villain (11 s)"},
    {"BOG_BUBBLE", "thick bubbles popping in a bog (2 s)"},
    {"DOOR_CREAK", "a wooden door creaking open (2 s)"},
    {"FANFARE_GOOD", "music: a bright brass fanfare, the happy ending (13 s)"},
    {"FOG_CREEPING", "music: a slow, uneasy drone as the fog comes in (14 s)"},
    {"FOOTSTEPS_HEATH", "four footsteps through heather (2.5 s)"},
    {"FOX_BARK", "three sharp barks of a fox (1.7 s)"},
    {"HERON_CRY", "the harsh cry of a heron over water (1.5 s)"},
    {"JACKDAW_CALL", "two harsh \"tchak\" calls of a jackdaw (1 s)"},
    {"LAMENT_BAD", "music: a slow cello lament, the sad ending (13 s)"},
    {"LANTERN_LIGHT", "a match struck and a lantern lit (2.6 s)"},
    {"MAGIC_SHIMMER", "a rising shimmer of chimes: magic (2.8 s)"},
    {"MERE_LAPPING", "slow water lapping on a shore (3 s)"},
    {"MILL_CREAK", "a mill wheel groaning round, paddles in the water (3 s)"},
    {"MOOR_WIND", "wind gusting over the moor, with a faint whistle (3 s)"},
    {"MOTHS_FLUTTER", "moths fluttering past (2 s)"},
    {"OARS_SPLASH", "a pole or oar splashing into water (1.7 s)"},
    {"PAGE_TURN", "a page turning (1 s)"},
    {"QUILL_SCRATCH", "a quill scratching on paper (2.3 s)"},
    {"RIDDLE_CHIME", "a rising four-note chime (2 s)"},
    {"RIVER_RUSH", "a rushing river (3 s)"},
    {"STONES_HUM", "a deep, beating hum from the standing stones (3 s)"},
    {"THEME_OPENING", "music: the opening theme, a folk air on pipe and harp (13 s)"},
    {"THUNDER_ROLL", "a crack and a long roll of thunder (3 s)"},
    {"TINKER_JIG", "music: a lively jig on fiddle and accordion (13 s)"},
    {"TOWER_ECHO", "a footstep echoing in a stone tower (2.6 s)"},
    {"VILLAGE_MORNING", "music: a gentle morning pastoral on flute and guitar (14 s)"},
    {"WARDEN_RUMBLE", "a very deep, growling voice (2.6 s)"},
    {"WATERFALL_ROAR", "the roar of a waterfall (3 s)"},
    {"WELL_ECHO", "a drop of water echoing down a well (2.6 s)"},
};
// The same division gives 31 here. Code outside this file needs the count to know where the table
// stops, since there is no closing null row.
const int kShippedSoundCount = sizeof kShippedSounds / sizeof kShippedSounds[0];

// Compares ids row by row and stops at the first match, so a duplicated id would hide the later
// row. Asking for 1719 returns the 22 by 22 lantern; 1101 falls in the gap between 1100 and 1107,
// so the loop runs out and the answer is null. A caller must test for null before it reads a
// field.
const ShippedPicture* shippedPicture(int bitmapId) {
    for (const ShippedPicture& p : kShippedPictures) {
        if (p.bitmapId == bitmapId) {
            return &p;
        }
    }
    return nullptr;
}

// Matches the whole name, letter case included: "FOX_BARK" is found, while "fox_bark" and
// "FOX_BARK.wav" return null.
const ShippedSound* shippedSound(const std::string& name) {
    for (const ShippedSound& s : kShippedSounds) {
        // This compares characters, not addresses, because the left side is a std::string. Were
        // both sides const char*, == would compare pointers and equal names could fail to match.
        if (name == s.name) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace bookc
