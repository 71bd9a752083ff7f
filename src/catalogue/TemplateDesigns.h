// The authored look of every item: which shape family a type belongs to, its parameters and its
// colours, chosen deterministically from the category and the type's value so that every run of the
// generator (tools/templates) writes the same files, and no two items of a category look alike.
//
// Names give the family: hats are HeadPhone, Band, Bow or one of eight hat shapes; shirts are prints
// (Shirt, Top, Swim) or Coat (vests, capes and sleeved coats); skirts are prints (Trouser, Swim) or
// Skirt (rigid skirts and flowing ones on the legs); necks are Necklace (chains, beads, chokers) or
// Scarf. Swimwear takes bright beach colours and coats winter ones.
#pragma once

#include "catalogue/TemplateDescription.h"

// Every member of every type enumeration has a design; None's (family "none") shows and wears nothing.
// A value that names no member gives a description with an empty type.
TemplateDescription DesignTemplate(ItemType category, int typeValue, TemplateKind kind);

// Used when no catalogue record says otherwise: the record's itemId and typeGroup by convention.
int DefaultItemId(ItemType category, int typeValue);
int DefaultTypeGroup(ItemType category, int typeValue);
