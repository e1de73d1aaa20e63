#pragma once
// The three builds export the same functions under their own prefixes (NqKVX832Com_GetRecNum,
// NqKVX835Com_GetRecNum, NqLk32UiCom_GetRecNum). A build's export file defines
// NQ_LOGGER_PREFIX and NQ_LOGGER_CODE_PREFIX (of its result names) and its variant kV, then
// includes the export sets its logger has (AllBuilds.inc first: it brings Run(what, body)):
//   AllBuilds.inc          what every build exports
//   IlluminanceBuilds.inc  the KVX-832 and the LK-32Ui (four channels, illuminance and UV)
//   ComInfoBuilds.inc      the KVX-832 and the KVX-835 (8-byte group and device names)
#define NQ_LOGGER_CAT2(a, b) a##b
#define NQ_LOGGER_CAT(a, b) NQ_LOGGER_CAT2(a, b)
#define NQ_LOGGER(name) NQ_LOGGER_CAT(NQ_LOGGER_PREFIX, name)
#define NQ_LOGGER_CODE(name) NQ_LOGGER_CAT(NQ_LOGGER_CODE_PREFIX, name)
