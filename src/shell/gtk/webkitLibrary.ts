// The page library as the WebKit back end injects it, with what this back
// end does for the page: its view follows a data: link itself (a patient's
// document), which the back end writes out and has the desktop open
// (data_documents.cpp).
import { installPageLibrary } from "../page/library";

installPageLibrary({ opensDataLinks: true });
