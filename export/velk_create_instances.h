/* The exported create entry of libvelkarion.so: loads the data set
   BASE.net into the library's own instance table. */
#ifndef VELK_CREATE_INSTANCES_H
#define VELK_CREATE_INSTANCES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 0 when BASE.net was read whole, non-zero otherwise.
   Safe to call from several threads at once: the calls take the library's
   table one after the other, so each load is whole and the table holds the
   data set of the call that finished last. */
int velk_create_instances(const char* base);

#ifdef __cplusplus
}
#endif

#endif
