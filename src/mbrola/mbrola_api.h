/* The 23 entry points of an MBROLA library, with the C calling convention. The program's own
 * library (libduplora-mbrola.so) exports exactly these; the text-to-speech engine binds them by
 * name from whichever library it loads, a real MBROLA library or ours.
 *
 * Input is MBROLA's phoneme format, one line each (LF or CR LF):
 *
 *   ; a comment
 *   a 80                  phoneme "a", 80 ms, no pitch point
 *   k 60 50 230           phoneme "k", 60 ms, at 50 % of its length a pitch of 230 Hz
 *   a 116 20 230 80 250   several (position in %, f0 in Hz) pairs
 *   _ 100                 silence
 *   #                     flush: the utterance so far can be read
 *
 * Output is signed 16-bit mono samples at the database's rate (16 000 Hz for br4). */
#ifndef DUPLORA_MBROLA_API_H
#define DUPLORA_MBROLA_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of lastError_MBR. */
#define MBR_ERROR_NONE 0
#define MBR_ERROR_DATABASE -1 /* the database could not be opened or read */
#define MBR_ERROR_INPUT -2    /* a line could not be synthesized (unknown diphone, bad line) */
#define MBR_ERROR_RENDERER -3 /* the renderer failed (its program ended, did not answer) */
#define MBR_ERROR_STATE -4    /* called before init_MBR */

typedef struct MbrolaPhone MbrolaPhone;
typedef void (*MbrolaParser)(void);

/* Opens the database file `database`: 0 on success, a negative error code when it cannot be
 * used. init_rename_MBR does the same; renaming and cloning phonemes is not offered (rename and
 * clone must be empty or null). */
int init_MBR(char* database);
int init_rename_MBR(char* database, char* rename, char* clone);
/* Appends phoneme text (one or more lines, or part of one). 0, or a negative error code. */
int write_MBR(char* text);
/* Ends the utterance: every sample of what was written can now be read. */
int flush_MBR(void);
/* Copies up to `wanted` samples into `samples`; the number copied, 0 when none are ready,
 * negative on an error. */
int read_MBR(short* samples, int wanted);
/* The same in another sample type: 0 16-bit linear (the only one offered). */
int readtype_MBR(void* samples, int wanted, int type);
/* Closes the database; init_MBR may be called again afterwards. */
void close_MBR(void);
/* Drops every pending line and sample and clears the last error. */
void reset_MBR(void);
/* The last error code (0: none) and its text (copied, cut to `size` - 1 bytes). */
int lastError_MBR(void);
int lastErrorStr_MBR(char* text, int size);
/* With 1, unknown diphones are replaced by silence instead of being errors. */
void setNoError_MBR(int no_error);
int getNoError_MBR(void);
/* Output rate in Hz (the database's own rate until set). */
void setFreq_MBR(int rate);
int getFreq_MBR(void);
/* Loudness multiplier, 1.0 as recorded. */
void setVolumeRatio_MBR(float ratio);
float getVolumeRatio_MBR(void);
/* The library's version text, cut to `size` - 1 bytes. */
void getVersion_MBR(char* text, int size);
/* Line `index` (from 0) of the database's description; its length, or 0 past the last line. */
int getDatabaseInfo_MBR(char* text, int size, int index);
/* A parser of another input format: not offered; the call is ignored. */
void setParser_MBR(MbrolaParser parser);
/* A phoneme built in memory: not offered (null, and the other calls ignore it). */
MbrolaPhone* init_Phone(char* name, float length);
void reset_Phone(MbrolaPhone* phone);
void close_Phone(MbrolaPhone* phone);
void appendf0_Phone(MbrolaPhone* phone, float position, float frequency);

#ifdef __cplusplus
}
#endif

#endif /* DUPLORA_MBROLA_API_H */
