// The batch room; its code lives beside this file.
namespace varnel {}
