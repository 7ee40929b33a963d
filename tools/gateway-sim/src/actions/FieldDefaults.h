#pragma once

namespace qvsim {

struct ActionContext;

// The saved sets of field values of the demo screens, kept in
// data/lists/fielddefaults.xml: per screen key (the display file and the
// written records, each padded to 10) the sets, each with its list entry
// (QVDFT) and its values document (QVDOC). A set marked LOCKED="Y" refuses
// its deletion; a deleted set stays gone for the life of the process (the
// data folder is never written).

// GETDFTLST: answers the list of the request's DFTKEY and returns true when
// the key names a screen of the file, else returns false untouched.
bool answerFieldDefaultsList(ActionContext& c);
// GETDFT: answers the values document (raw) of DFTKEY and DFTID and
// returns true when they name a set, else false untouched.
bool answerFieldDefaults(ActionContext& c);
// QVDFTDEL: deletes the set of DFTKEY and DFTID (a locked one is refused)
// and returns true when they name a set, else false untouched.
bool deleteFieldDefaults(ActionContext& c);
// QVDFTSAVE: stores a new set (DFTKEY, DFTID, DFTDES, the owner keys, the
// values document DFTFLN on the IFS, STDDFT) for the life of the process;
// a key and code already stored answer ERROR with ERRORCODE DFTADDEERR.
void saveFieldDefaults(ActionContext& c);

} // namespace qvsim
