/* The numeric formula language that the IDE's number tools use and that other programs
 * call through the exported C functions below. A formula is compiled once (ExParse) into a
 * node tree inside a buffer the caller owns, then evaluated many times against an array of
 * variable values, in double precision.
 *
 * Every function that reads a block is told how long it is (and how many variables the
 * caller's array holds) and checks the block against that before it reads a value from it:
 * a block from outside the process can give a wrong number, never a read or write outside
 * the block, the constants or the variables. Evaluation of an invalid block gives NaN. */
#pragma once

#include "common/Export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ExContext ExContext;
typedef void (*ExErrorCallback)(ExContext* context, const char* message);
/* Gives 0 when the stored name and the scanned text (upper case) are equal. */
typedef int (*ExCompareNames)(const char* name, const char* text);

/* Parse context, filled by the caller; the fields marked "set by" are written by ExParse. */
struct ExContext {
    unsigned char* code;  /* the caller's code buffer */
    int codeSize;         /* its size in bytes */
    double* constants;    /* the caller's constants table */
    int constantCapacity; /* entries in that table */
    int constantCount;    /* set by ExParse */
    int codeFree;         /* nodes grow down from the end: the next goes below code + codeFree */
    int codeUsed;         /* set by ExParse: length of the block at code + codeFree */
    int namesUsed;        /* bytes at the start of code taken by names the scanner added */
    const char* source;   /* zero-terminated formula; the scanner advances it */
    ExErrorCallback errorCallback;
    int reserved;
    const char** names; /* variable names; the variable number is the position */
    ExCompareNames compareNames;
    int nameCapacity;
    int nameCount;
    const unsigned char** roots; /* receives the root node of every statement */
    int rootCapacity;            /* 0 forbids statement lists */
    int rootCount;               /* set by ExParse */
};

/* One node taken apart: for constants and variables first is the index; otherwise first,
 * second and third are the addresses of the child nodes (for an assignment first is the
 * variable number and second the value node). Unused members are 0. */
typedef struct ExNodeRecord {
    int kind;
    int op;
    intptr_t first;
    intptr_t second;
    intptr_t third;
} ExNodeRecord;

/* 1 when the formula was compiled, 0 after any error (each reported to errorCallback). */
QOR_EXPORT int ExParse(ExContext* context);

/* Evaluates a compiled ('&') or flat ('$') block of blockSize bytes; variables holds
 * variableCount values (assignments write into it). Any other first byte gives 0.0; a block
 * marked for native code and every block that fails the checks give NaN. */
QOR_EXPORT double ExEvaluate(const unsigned char* block, int blockSize, double* variables, int variableCount);

/* Evaluates every statement root of a parsed context in order with the context's constants
 * and gives the value of the last one (0.0 when there is none); variables holds at least
 * nameCount values. NaN when the context's roots or nodes fail the checks. */
QOR_EXPORT double ExEvaluateEx(ExContext* context, double* variables);

/* The number of constant and variable nodes under node, which lies inside the compiled
 * block of blockSize bytes (for a parsed context: code + codeFree and codeUsed); this bounds
 * the stack that the node's flat code needs. -1 when the tree fails the checks. */
QOR_EXPORT int ExTreeDepth(const unsigned char* block, int blockSize, const unsigned char* node);

/* Fills record for one node of the compiled block and gives 1; 0 for a kind above 5 or a
 * node or child outside the block. */
QOR_EXPORT int ExDecode(ExNodeRecord* record, const unsigned char* block, int blockSize, const unsigned char* node);

/* The flat form of a compiled block's root; gives its length including the final 0 byte,
 * or 0 when the block is not a valid compiled block, out cannot take the result, or the
 * code would need more than the 128 stack entries that flat evaluation has. */
QOR_EXPORT int ExFlatten(const unsigned char* block, int blockSize, unsigned char* out, int outSize);

/* The flat form of all statements of a parsed context in order, with its constants; 0 when
 * there is no statement, the context fails the checks, out cannot take the result, or the
 * code would need more than 128 stack entries. */
QOR_EXPORT int ExFlattenAll(ExContext* context, unsigned char* out, int outSize);

#ifdef __cplusplus
}
#endif
